#pragma once

#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>

enum UIUserInterfaceIdiom : int {
    UIUserInterfaceIdiomUnspecified = -1,
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
    UIUserInterfaceIdiomTV = 2,
};

// The device the application runs on. Main thread only.
class ZVUIUTIL_EXPORT UIDevice : public NSObject {
public:
    static std::shared_ptr<UIDevice> currentDevice();

    // The television idiom unless the application (or a test) has set another.
    UIUserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { idiom_ = idiom; }

private:
    UIUserInterfaceIdiom idiom_ = UIUserInterfaceIdiomTV;
};
