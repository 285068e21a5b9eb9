/*
 * Converts an attributed string into a Qt text document, one attribute run at a time.
 * toQTextDocument turns each run's font and colour into a character format, then inserts its text
 * through a cursor, replacing attachment characters with inline images. Positions are shared
 * between the attributed string and the QString made from it, so both must count in UTF-16 units.
 */
#include <ZVUIUtil/Qt/ZVQtAttributedText.h>

#include <ZVUIUtil/Platform/NSAttributedString.h>
#include <ZVUIUtil/Platform/UIColor.h>
#include <ZVUIUtil/Platform/UIFont.h>
#include <ZVUIUtil/Platform/UIImage.h>
#include <ZVUIUtil/Qt/ZVQtColor.h>
#include <ZVUIUtil/Qt/ZVQtFont.h>
#include <ZVUIUtil/Qt/ZVQtImage.h>

#include <QTextCursor>
#include <QTextImageFormat>
#include <QUrl>

namespace ZVQt {

namespace {

// An attribute that is missing or holds an object of another type leaves its property unset, so
// the document's defaults apply.
QTextCharFormat formatOf(const NSAttributeDictionary& attributes) {
    QTextCharFormat format;
    if (auto found = attributes.find(NSFontAttributeName); found != attributes.end())
        if (auto font = std::dynamic_pointer_cast<UIFont>(found->second))
            format.setFont(toQFont(font), QTextCharFormat::FontPropertiesAll);
    if (auto found = attributes.find(NSForegroundColorAttributeName); found != attributes.end())
        if (auto color = std::dynamic_pointer_cast<UIColor>(found->second))
            format.setForeground(toQColor(color));
    return format;
}

std::shared_ptr<NSTextAttachment> attachmentOf(const NSAttributeDictionary& attributes) {
    auto found = attributes.find(NSAttachmentAttributeName);
    return found == attributes.end() ? nullptr
                                     : std::dynamic_pointer_cast<NSTextAttachment>(found->second);
}

// The attachment's image inserted as an inline image, its pixels a resource of the document.
void insertAttachment(QTextCursor& cursor, QTextDocument& document,
                      const NSTextAttachment& attachment, const QTextCharFormat& format,
                      int index) {
    const QImage image = toQImage(attachment.image());
    // Without an image nothing is inserted, and the caller still steps past the attachment
    // character, so it vanishes from the text.
    if (image.isNull()) return;
    // The character's position in the text makes the name unique within the document: an
    // attachment at 5 becomes "zvuiutil-attachment:5".
    const QUrl name(QStringLiteral("zvuiutil-attachment:%1").arg(index));
    document.addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat imageFormat;
    imageFormat.merge(format);
    imageFormat.setName(name.toString());
    const CGRect bounds = attachment.bounds();
    // Bounds with an empty side set no size, so the image keeps its own.
    if (bounds.size.width > 0 && bounds.size.height > 0) {
        imageFormat.setWidth(bounds.size.width);
        imageFormat.setHeight(bounds.size.height);
    }
    cursor.insertImage(imageFormat);
}

} // namespace

QTextDocument* toQTextDocument(const std::shared_ptr<const NSAttributedString>& text,
                               QObject* parent) {
    auto* document = new QTextDocument(parent);
    if (!text) return document;
    const QString string = QString::fromStdString(text->string());
    QTextCursor cursor(document);
    NSUInteger index = 0;
    while (index < text->length()) {
        NSRange range{};
        const NSAttributeDictionary attributes = text->attributesAtIndex(index, &range);
        const NSUInteger end = range.location + range.length;
        const QTextCharFormat format = formatOf(attributes);
        const auto attachment = attachmentOf(attributes);
        for (NSUInteger at = index; at < end;) {
            // indexOf returns -1 when no attachment character is left; as an unsigned number that
            // is larger than any end, so stop falls back to the end of the run.
            const NSUInteger next =
                attachment ? static_cast<NSUInteger>(string.indexOf(QChar(NSAttachmentCharacter),
                                                                    static_cast<qsizetype>(at)))
                           : end;
            const NSUInteger stop = next < end ? next : end;
            if (stop > at)
                cursor.insertText(
                    string.mid(static_cast<qsizetype>(at), static_cast<qsizetype>(stop - at)),
                    format);
            // For a run of four characters with the attachment at 2, the first pass inserts
            // characters 0 and 1 and the image and continues at 3; the second finds no further
            // attachment, inserts character 3 and leaves here.
            if (stop == end) break;
            insertAttachment(cursor, *document, *attachment, format, static_cast<int>(stop));
            at = stop + 1;
        }
        // Continues with the next run; the loop advances only because the returned range ends
        // beyond index.
        index = end;
    }
    return document;
}

} // namespace ZVQt
