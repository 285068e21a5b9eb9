#pragma once

#include <ZVUIUtil/Platform/UIView.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>

// Ancestry between views, by their superview chains. A view is not its own ancestor; a null view
// has no ancestors and is no one's ancestor. Takes no lock: main thread, like the views.
namespace ZVUIAdditions {

// Whether `ancestor` occurs on the superview chain of `view` (a strict ancestor).
ZVUIUTIL_EXPORT bool zv_isAncestorOfView(const std::shared_ptr<UIView>& ancestor,
                                         const std::shared_ptr<UIView>& view);
// Whether `view` occurs on the superview chain of `descendant`.
ZVUIUTIL_EXPORT bool zv_isDescendantOfView(const std::shared_ptr<UIView>& descendant,
                                           const std::shared_ptr<UIView>& view);

} // namespace ZVUIAdditions
