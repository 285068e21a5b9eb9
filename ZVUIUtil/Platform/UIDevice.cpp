/*
 * Provides the one shared device, created on first use.
 */
#include <ZVUIUtil/Platform/UIDevice.h>

std::shared_ptr<UIDevice> UIDevice::currentDevice() {
    static const std::shared_ptr<UIDevice> device = std::make_shared<UIDevice>();
    return device;
}
