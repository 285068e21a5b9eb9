/*
 * Checks a character's attribute count, then the type, image and bounds of its attachment.
 */
#include "Attachments.h"

#include <gtest/gtest.h>

namespace zvtest {

void expectImageAttachment(const NSAttributedString& text, NSUInteger index,
                           const std::shared_ptr<UIImage>& image) {
    const auto attributes = text.attributesAtIndex(index);
    ASSERT_EQ(attributes.size(), 1u);
    const auto attachment =
        std::dynamic_pointer_cast<NSTextAttachment>(attributes.at(NSAttachmentAttributeName));
    // A failed ASSERT returns from this function only, so the caller's test goes on.
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->image(), image);
    EXPECT_EQ(attachment->bounds(), CGRect{});
}

} // namespace zvtest
