#pragma once

#include <QString>

// The names of the members of a snippet's "rich" object: what its reader and its writer share.
namespace zv::rich_text_json {

inline const QString kVersion = QStringLiteral("version");
inline const QString kTextSha = QStringLiteral("text_sha256");
inline const QString kParagraphs = QStringLiteral("paragraphs");
inline const QString kPictures = QStringLiteral("pictures");
inline const QString kList = QStringLiteral("list");
inline const QString kLevel = QStringLiteral("level");
inline const QString kRuns = QStringLiteral("runs");
inline const QString kPicture = QStringLiteral("picture");
inline const QString kWidth = QStringLiteral("width");
inline const QString kHeight = QStringLiteral("height");
inline const QString kText = QStringLiteral("text");
inline const QString kBold = QStringLiteral("bold");
inline const QString kItalic = QStringLiteral("italic");
inline const QString kUnderline = QStringLiteral("underline");
inline const QString kLink = QStringLiteral("link");
inline const QString kType = QStringLiteral("type");
inline const QString kData = QStringLiteral("data");
inline const QString kFile = QStringLiteral("file");

} // namespace zv::rich_text_json
