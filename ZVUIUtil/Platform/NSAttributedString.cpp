/*
 * Text is held as UTF-8 beside a list of attribute runs measured in UTF-16 units, whose lengths
 * add up to length_. Lookups walk the runs from the front, adding lengths to find a position.
 * Range edits pass through changeAttributes, which splits runs at the edges of the range and lets
 * a callback alter the covered pieces. Edits and appends end in coalesce, which restores the rule
 * that neighbouring runs differ.
 */
#include <ZVUIUtil/Platform/NSAttributedString.h>

#include <algorithm>
#include <iterator>

const NSAttributedStringKey NSFontAttributeName = "NSFont";
const NSAttributedStringKey NSForegroundColorAttributeName = "NSColor";
const NSAttributedStringKey NSAttachmentAttributeName = "NSAttachment";

namespace {

// The mask keeps the top two bits, so bytes 0x80 to 0xBF pass.
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// UTF-16 code units of UTF-8 text. Well-formed sequences count as their code point does (1, or 2
// above U+FFFF); every byte that starts no well-formed sequence counts 1.
NSUInteger utf16Length(const std::string& text) {
    NSUInteger units = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        const auto left = end - p;
        // Leads C0 and C1 could only begin overlong forms, so the range starts at C2. The test of
        // `left` comes before p[1] is read, which keeps a cut-off sequence inside the buffer.
        if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && isContinuation(p[1])) {
            units += 1, p += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && isContinuation(p[1]) &&
                   isContinuation(p[2]) && !(lead == 0xE0 && p[1] < 0xA0) &&
                   !(lead == 0xED && p[1] > 0x9F)) {
            // E0 followed by less than A0 is overlong, and ED followed by more than 9F is a
            // surrogate; both are left to the last branch.
            units += 1, p += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4 && left >= 4 && isContinuation(p[1]) &&
                   isContinuation(p[2]) && isContinuation(p[3]) && !(lead == 0xF0 && p[1] < 0x90) &&
                   !(lead == 0xF4 && p[1] > 0x8F)) {
            // Code points above U+FFFF take a surrogate pair in UTF-16: F0 9F 98 80 (U+1F600) adds
            // 2.
            units += 2, p += 4;
        } else {
            // Steps over one byte only, so a good sequence right after a bad byte is still
            // recognised; ED A0 80 counts 3.
            units += 1, p += 1;
        }
    }
    return units;
}

} // namespace

// NSAttributedString

std::shared_ptr<NSAttributedString>
NSAttributedString::make(const std::string& string, const NSAttributeDictionary& attributes) {
    return std::make_shared<NSAttributedString>(string, attributes);
}

std::shared_ptr<NSAttributedString> NSAttributedString::attributedStringWithAttachment(
    const std::shared_ptr<NSTextAttachment>& attachment) {
    NSAttributeDictionary attributes;
    if (attachment) attributes.emplace(NSAttachmentAttributeName, attachment);
    // The UTF-8 bytes of U+FFFC, which utf16Length counts as 1, giving a single run of length 1.
    return make("\xEF\xBF\xBC", attributes);
}

NSAttributedString::NSAttributedString(const std::string& string,
                                       const NSAttributeDictionary& attributes)
    : string_(string), length_(utf16Length(string)) {
    // Empty text gets no run, so its attributes are dropped and runs stay non-empty.
    if (length_ > 0) runs_.push_back({length_, attributes});
}

void NSAttributedString::assign(const NSAttributedString& other) {
    if (&other == this) return;
    string_ = other.string_;
    length_ = other.length_;
    runs_ = other.runs_;
}

NSAttributeDictionary NSAttributedString::attributesAtIndex(NSUInteger index,
                                                            NSRange* effectiveRange) const {
    NSUInteger start = 0;
    for (const auto& run : runs_) {
        // With runs of 3 and 2 units, index 3 fails 3 < 3, start becomes 3, and 3 < 5 selects the
        // second run with range {3, 2}.
        if (index < start + run.length) {
            if (effectiveRange) *effectiveRange = NSMakeRange(start, run.length);
            return run.attributes;
        }
        start += run.length;
    }
    if (effectiveRange) *effectiveRange = NSMakeRange(length_, 0);
    return {};
}

std::shared_ptr<NSObject> NSAttributedString::attribute(const NSAttributedStringKey& name,
                                                        NSUInteger index,
                                                        NSRange* effectiveRange) const {
    // The effective range is that of the whole run, which may be narrower than the stretch with
    // the same value of this one attribute.
    const auto attributes = attributesAtIndex(index, effectiveRange);
    const auto found = attributes.find(name);
    // For a missing name the answer is null, though a requested effectiveRange still holds the
    // run's range.
    return found == attributes.end() ? nullptr : found->second;
}

bool NSAttributedString::isEqualToAttributedString(const NSAttributedString& other) const {
    // Comparing run by run relies on merged neighbours: the same text split as 2 + 3 would
    // otherwise differ from one run of 5.
    return string_ == other.string_ && runs_ == other.runs_;
}

std::shared_ptr<NSAttributedString> NSAttributedString::copy() const {
    // This make is the immutable class's own, so a mutable receiver also yields an immutable copy.
    auto result = make();
    result->assign(*this);
    return result;
}

std::shared_ptr<NSMutableAttributedString> NSAttributedString::mutableCopy() const {
    auto result = NSMutableAttributedString::make();
    result->assign(*this);
    return result;
}

// NSMutableAttributedString

std::shared_ptr<NSMutableAttributedString>
NSMutableAttributedString::make(const std::string& string,
                                const NSAttributeDictionary& attributes) {
    return std::make_shared<NSMutableAttributedString>(string, attributes);
}

NSMutableAttributedString::NSMutableAttributedString(const std::string& string,
                                                     const NSAttributeDictionary& attributes)
    : NSAttributedString(string, attributes) {}

void NSMutableAttributedString::appendAttributedString(
    const std::shared_ptr<const NSAttributedString>& string) {
    if (string) appendAttributedString(*string);
}

void NSMutableAttributedString::appendAttributedString(const NSAttributedString& string) {
    // Copies first, so that appending the receiver to itself reads what it held before.
    const auto runs = string.runs_;
    string_ += std::string(string.string_);
    length_ += string.length_;
    runs_.insert(runs_.end(), runs.begin(), runs.end());
    // The last old run and the first appended one may carry equal attributes and must then become
    // one.
    coalesce();
}

// Rebuilds the run list, calling `change` once for each piece inside the range. The callback gets
// that piece's own dictionary, so the parts outside keep their attributes.
template <class Change>
void NSMutableAttributedString::changeAttributes(NSRange range, Change change) {
    const NSUInteger begin = std::min(range.location, length_);
    // Limiting the length before adding avoids overflow for huge ranges: with length_ 5, location
    // 2 and a huge length give end 5.
    const NSUInteger end = begin + std::min(range.length, length_ - begin);
    if (begin == end) return;
    std::vector<Run> runs;
    // Each edge of the range splits at most one run, so two extra places suffice.
    runs.reserve(runs_.size() + 2);
    NSUInteger start = 0;
    for (auto& run : runs_) {
        const NSUInteger runEnd = start + run.length;
        // Clamping handles every overlap alike. For runs of 4 and 6 and range {2, 5}, the first is
        // cut into 2 kept and 2 changed, the second into 3 changed and 3 kept. A run outside the
        // range passes whole.
        const NSUInteger cutBegin = std::clamp(begin, start, runEnd);
        const NSUInteger cutEnd = std::clamp(end, start, runEnd);
        if (cutBegin > start) runs.push_back({cutBegin - start, run.attributes});
        if (cutEnd > cutBegin) {
            runs.push_back({cutEnd - cutBegin, run.attributes});
            change(runs.back().attributes);
        }
        // Only this last piece may take the attributes by move, since the pieces before it copy
        // from them.
        if (runEnd > cutEnd) runs.push_back({runEnd - cutEnd, std::move(run.attributes)});
        start = runEnd;
    }
    runs_ = std::move(runs);
    coalesce();
}

void NSMutableAttributedString::addAttribute(const NSAttributedStringKey& name,
                                             const std::shared_ptr<NSObject>& value,
                                             NSRange range) {
    // A stored null would make the dictionary unequal to one without the name and so keep runs
    // apart.
    if (!value) return;
    changeAttributes(range, [&](NSAttributeDictionary& attributes) { attributes[name] = value; });
}

void NSMutableAttributedString::addAttributes(const NSAttributeDictionary& attributes,
                                              NSRange range) {
    changeAttributes(range, [&](NSAttributeDictionary& existing) {
        for (const auto& [name, value] : attributes)
            if (value) existing[name] = value;
    });
}

void NSMutableAttributedString::removeAttribute(const NSAttributedStringKey& name, NSRange range) {
    // Erasing an absent name changes nothing, and coalesce joins the split pieces again.
    changeAttributes(range, [&](NSAttributeDictionary& attributes) { attributes.erase(name); });
}

void NSMutableAttributedString::coalesce() {
    std::vector<Run> runs;
    runs.reserve(runs_.size());
    for (auto& run : runs_) {
        if (run.length == 0) continue;
        // Compares with the last run kept, not the previous input, so three equal runs of 1 end as
        // one of 3.
        if (!runs.empty() && runs.back().attributes == run.attributes)
            runs.back().length += run.length;
        else
            runs.push_back(std::move(run));
    }
    runs_ = std::move(runs);
}
