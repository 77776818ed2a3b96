#pragma once

#include "library/RichText.h"

#include <QString>

#include <vector>

// The HTML of a rich text written for other applications: lists as nested "ul"/"ol", pictures inline as data.
namespace zv::HtmlWriter {

QString html(const std::vector<RichText::Paragraph>& paragraphs, const PictureBytes& pictureBytes);
QString htmlForRun(const RichText::Run& run, const PictureBytes& pictureBytes);

} // namespace zv::HtmlWriter
