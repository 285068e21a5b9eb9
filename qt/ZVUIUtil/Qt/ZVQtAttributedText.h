#pragma once

#include <QTextDocument>

#include <memory>

class NSAttributedString;

namespace ZVQt {

// A rich-text document of an attributed string, for QLabel, QTextEdit or Qt Quick's Text
// (textDocument): one fragment for each stretch of equal attributes, with its font (toQFont) and
// foreground colour (toQColor), and each attachment character an inline image of the
// attachment's image (toQImage), at the attachment's bounds' size when it has one. The document
// has `parent`; an empty document for null.
QTextDocument* toQTextDocument(const std::shared_ptr<const NSAttributedString>& text,
                               QObject* parent = nullptr);

} // namespace ZVQt
