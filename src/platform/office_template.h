#pragma once
// Documents filled from templates: a .docx, .odt, .xlsx or .ods file is
// copied and the placeholders in its XML parts are replaced by values.

#include <QString>
#include <utility>
#include <vector>

namespace kelvos::office {

using Placeholders = std::vector<std::pair<QString, QString>>;

// Copies `templatePath` to `target` (replacing it) and replaces every
// occurrence of each placeholder text in the document's XML parts with its
// value. Values are escaped for XML, so any text is taken literally. false
// with the reason in `error` when the copy cannot be made or is not a document.
bool fillTemplate(const QString &templatePath, const QString &target, const Placeholders &values,
                  QString *error = nullptr);

}  // namespace kelvos::office
