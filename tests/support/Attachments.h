#pragma once

#include <ZVUIUtil/Platform/NSAttributedString.h>
#include <ZVUIUtil/Platform/UIImage.h>

#include <memory>

namespace zvtest {

// Expects the character at `index` of `text` to carry one attribute: an attachment of `image`
// with zero bounds.
void expectImageAttachment(const NSAttributedString& text, NSUInteger index,
                           const std::shared_ptr<UIImage>& image);

} // namespace zvtest
