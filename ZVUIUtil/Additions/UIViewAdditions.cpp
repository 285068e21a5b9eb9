/*
 * Answers ancestry questions by walking superview links upwards from the lower view, so the cost
 * grows with its depth; the descendant test is the ancestor test with its arguments swapped.
 */
#include <ZVUIUtil/Additions/UIViewAdditions.h>

namespace ZVUIAdditions {

bool zv_isAncestorOfView(const std::shared_ptr<UIView>& ancestor,
                         const std::shared_ptr<UIView>& view) {
    if (!ancestor || !view) return false;
    for (auto current = view->superview(); current; current = current->superview())
        if (current == ancestor) return true;
    return false;
}

bool zv_isDescendantOfView(const std::shared_ptr<UIView>& descendant,
                           const std::shared_ptr<UIView>& view) {
    return view ? zv_isAncestorOfView(view, descendant) : false;
}

} // namespace ZVUIAdditions
