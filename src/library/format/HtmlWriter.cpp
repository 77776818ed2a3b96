#include "library/format/HtmlWriter.h"

namespace zv::HtmlWriter {

using Run = RichText::Run;
using Paragraph = RichText::Paragraph;
using ListKind = RichText::ListKind;

namespace {

QString escaped(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return text;
}

QString pictureHtml(const RichText::Run& run, const PictureBytes& pictureBytes)
{
    const auto found = pictureBytes.find(*run.picture);
    if (found == pictureBytes.end())
        return {};
    const auto type = RichText::imageType(found->second);
    if (!type)
        return {};
    QString html = QLatin1String("<img src=\"data:") + type->mimeType + QLatin1String(";base64,") +
        QString::fromLatin1(found->second.toBase64()) + QLatin1Char('"');
    if (run.width)
        html += QLatin1String(" width=\"") + QString::number(*run.width) + QLatin1Char('"');
    if (run.height)
        html += QLatin1String(" height=\"") + QString::number(*run.height) + QLatin1Char('"');
    return html + QLatin1String(" alt=\"\">");
}

QString wrapped(const QString& inner, const char* tag)
{
    return QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>') + inner + QLatin1String("</") + QLatin1String(tag) +
        QLatin1Char('>');
}

const char* listTag(bool numbered)
{
    return numbered ? "ol" : "ul";
}

} // namespace

QString htmlForRun(const Run& run, const PictureBytes& pictureBytes)
{
    if (run.isPicture())
        return pictureHtml(run, pictureBytes);
    QString html = escaped(run.text).replace(QLatin1Char('\n'), QLatin1String("<br>"));
    if (run.underline)
        html = wrapped(html, "u");
    if (run.italic)
        html = wrapped(html, "i");
    if (run.bold)
        html = wrapped(html, "b");
    if (run.link)
        html = QLatin1String("<a href=\"") + escaped(*run.link) + QLatin1String("\">") + html + QLatin1String("</a>");
    return html;
}

QString html(const std::vector<Paragraph>& paragraphs, const PictureBytes& pictureBytes)
{
    QString html = QStringLiteral("<meta charset=\"utf-8\">");
    std::vector<bool> open; // true for "ol"
    auto close = [&] {
        html += QLatin1String("</") + QLatin1String(listTag(open.back())) + QLatin1Char('>');
        open.pop_back();
    };
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const Paragraph& p = paragraphs[i];
        QString content;
        for (const Run& r : p.runs)
            content += htmlForRun(r, pictureBytes);
        if (!p.list) {
            while (!open.empty())
                close();
            if (i > 0 && !paragraphs[i - 1].list)
                html += QLatin1String("<br>");
            html += content;
            continue;
        }
        const size_t depth = size_t(p.clampedLevel()) + 1;
        const bool numbered = *p.list == ListKind::Number;
        while (open.size() > depth)
            close();
        if (open.size() == depth && open.back() != numbered)
            close();
        while (open.size() < depth) {
            const bool ownLevel = open.size() + 1 == depth;
            open.push_back(ownLevel && numbered);
            html += QLatin1Char('<') + QLatin1String(listTag(open.back())) + QLatin1Char('>');
        }
        html += QLatin1String("<li>") + content + QLatin1String("</li>");
    }
    while (!open.empty())
        close();
    return html;
}

} // namespace zv::HtmlWriter
