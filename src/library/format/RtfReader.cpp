#include "library/format/RtfReader.h"

#include "core/Text.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace zv {

namespace {

constexpr int maxGroupDepth = 512;

enum class Destination { Text, Skip, FieldInstruction, Picture, ListText };

struct GroupState
{
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int unicodeSkip = 1;
    std::optional<QString> link;
    bool opensField = false;
    bool opensPicture = false;
    // Paragraph properties are kept per group like character properties.
    std::optional<RichText::ListKind> list;
    int level = 0;
};

enum class PictureFormat { Other, Png, Jpeg };

struct PendingPicture
{
    PictureFormat format = PictureFormat::Other;
    QByteArray hex;
    QByteArray binary;
    int width = 0; // in twips: \picwgoal, else \picw as given
    int height = 0;
    int scaleX = 100;
    int scaleY = 100;
};

// The Windows code page 1252 characters of 0x80 to 0x9F; the other bytes are Latin-1.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

QChar cp1252(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(cp1252High[byte - 0x80]);
    return QChar(byte);
}

// The target of a HYPERLINK field instruction: its first quoted argument, or its first bare word.
std::optional<QString> hyperlinkTarget(const QString& instruction)
{
    const QString trimmed = instruction.trimmed();
    if (!trimmed.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return std::nullopt;
    QString rest = trimmed.mid(9).trimmed();
    // Switches such as \l (a place in the document) come before or after the target.
    while (rest.startsWith(QLatin1Char('\\'))) {
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        if (space < 0)
            return std::nullopt;
        rest = rest.mid(space).trimmed();
    }
    if (rest.startsWith(QLatin1Char('"'))) {
        const qsizetype end = rest.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? rest.mid(1) : rest.mid(1, end - 1);
    }
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    return space < 0 ? rest : rest.left(space);
}

// A list marker that counts (1., a), iv.) makes a numbered list; anything else (•, –, ▪) a bullet list.
RichText::ListKind listKindForMarker(const QString& marker)
{
    const QString trimmed = marker.trimmed();
    if (!trimmed.isEmpty() &&
        (trimmed.front().isDigit() || trimmed.endsWith(QLatin1Char('.')) || trimmed.endsWith(QLatin1Char(')'))))
        return RichText::ListKind::Number;
    return RichText::ListKind::Bullet;
}

class Parser
{
public:
    explicit Parser(const QByteArray& bytes)
        : m_in(bytes)
    { }

    std::optional<RichTextWithPictures> parse()
    {
        if (!m_in.startsWith("{\\rtf"))
            return std::nullopt;
        while (m_pos < m_in.size()) {
            const char c = m_in.at(m_pos);
            if (c == '{') {
                ++m_pos;
                openGroup();
            } else if (c == '}') {
                ++m_pos;
                closeGroup();
                if (m_groups.empty())
                    break; // the document's own group ended; what follows is not part of it
            } else if (c == '\\') {
                ++m_pos;
                controlSymbolOrWord();
            } else if (c == '\r' || c == '\n') {
                ++m_pos;
            } else {
                ++m_pos;
                literal(c);
            }
        }
        endParagraph(false);
        RichTextWithPictures result;
        result.rich.paragraphs = std::move(m_paragraphs);
        result.rich.pictures = std::move(m_pictures);
        result.rich = result.rich.normalized();
        for (const auto& [name, picture] : result.rich.pictures) {
            if (picture.file && m_pictureBytes.count(*picture.file))
                result.pictureData[*picture.file] = m_pictureBytes.at(*picture.file);
        }
        return result;
    }

private:
    GroupState& state() { return m_groups.back(); }

    void openGroup()
    {
        if (m_groups.size() >= maxGroupDepth) {
            // Too deep to be real content: keep reading, but as text that is left out.
            m_groups.push_back(m_groups.back());
            state().destination = Destination::Skip;
            state().opensField = state().opensPicture = false;
            return;
        }
        GroupState next = m_groups.empty() ? GroupState {} : m_groups.back();
        next.opensField = next.opensPicture = false;
        m_groups.push_back(next);
        m_groupStartsDestination = true;
    }

    void closeGroup()
    {
        if (m_groups.empty())
            return;
        const GroupState closing = m_groups.back();
        m_groups.pop_back();
        if (closing.opensPicture)
            finishPicture();
        if (closing.opensField && !m_fieldInstructions.empty())
            m_fieldInstructions.pop_back();
        if (closing.destination == Destination::ListText && !m_groups.empty() &&
            state().destination != Destination::ListText)
            m_listMarkerSeen = true;
    }

    void controlSymbolOrWord()
    {
        if (m_pos >= m_in.size())
            return;
        const char c = m_in.at(m_pos);
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && std::isalpha(static_cast<unsigned char>(m_in.at(m_pos))))
            ++m_pos;
        const QByteArray word = m_in.mid(start, m_pos - start);
        std::optional<int> parameter;
        const qsizetype numberStart = m_pos;
        if (m_pos < m_in.size() && m_in.at(m_pos) == '-')
            ++m_pos;
        while (m_pos < m_in.size() && std::isdigit(static_cast<unsigned char>(m_in.at(m_pos))))
            ++m_pos;
        if (m_pos > numberStart && !(m_pos == numberStart + 1 && m_in.at(numberStart) == '-')) {
            // Parameters are 16-bit or 32-bit numbers; clamp longer digit runs rather than overflow.
            const QByteArray digits = m_in.mid(numberStart, std::min<qsizetype>(m_pos - numberStart, 11));
            parameter = int(std::clamp(std::strtoll(digits.constData(), nullptr, 10), -2147483647LL, 2147483647LL));
        } else {
            m_pos = numberStart;
        }
        if (m_pos < m_in.size() && m_in.at(m_pos) == ' ')
            ++m_pos; // the delimiting space belongs to the control word
        const bool firstInGroup = std::exchange(m_groupStartsDestination, false);
        controlWord(word, parameter, firstInGroup);
    }

    void controlSymbol(char c)
    {
        const bool firstInGroup = std::exchange(m_groupStartsDestination, false);
        switch (c) {
        case '\\':
        case '{':
        case '}':
            literal(c);
            break;
        case '\'':
            hexByte();
            break;
        case '~':
            text(QString(QChar(0x00A0)));
            break;
        case '_':
            text(QString(QChar(0x2011)));
            break;
        case '*':
            // An optional destination: left out unless a control word after it is one this reader knows.
            if (firstInGroup && !m_groups.empty()) {
                m_optionalDestination = true;
                m_groupStartsDestination = true;
            }
            break;
        case '\r':
        case '\n':
            if (!m_groups.empty())
                endParagraph(true);
            break;
        default:
            break; // \- (optional hyphen), \: and the rest add nothing visible
        }
    }

    void hexByte()
    {
        if (m_pos + 2 > m_in.size())
            return;
        const int high = text::hexDigitValue(m_in.at(m_pos));
        const int low = text::hexDigitValue(m_in.at(m_pos + 1));
        if (high < 0 || low < 0)
            return;
        m_pos += 2;
        if (m_skipAfterUnicode > 0) {
            --m_skipAfterUnicode;
            return;
        }
        text(QString(cp1252(static_cast<unsigned char>(high * 16 + low))));
    }

    void controlWord(const QByteArray& word, std::optional<int> parameter, bool firstInGroup)
    {
        if (m_groups.empty())
            return;
        const bool optional = std::exchange(m_optionalDestination, false);
        if (m_skipAfterUnicode > 0 && word != "u") {
            --m_skipAfterUnicode;
            return;
        }
        if (firstInGroup && destinationWord(word, optional))
            return;
        GroupState& s = state();
        const bool on = !parameter || *parameter != 0;
        if (word == "par" || word == "page" || word == "row" || word == "sect")
            endParagraph(true);
        else if (word == "line")
            text(QStringLiteral("\n"));
        else if (word == "tab" || word == "cell")
            text(QStringLiteral("\t"));
        else if (word == "b")
            s.bold = on;
        else if (word == "i")
            s.italic = on;
        else if (word == "ulnone")
            s.underline = false;
        else if (word.startsWith("ul") && word != "ulc")
            s.underline = on;
        else if (word == "plain")
            s.bold = s.italic = s.underline = false;
        else if (word == "pard")
            resetParagraph();
        else if (word == "ls")
            s.list = s.list.value_or(RichText::ListKind::Bullet);
        else if (word == "ilvl")
            s.level = std::clamp(parameter.value_or(0), 0, RichText::maxLevel);
        else if (word == "pnlvlblt")
            s.list = RichText::ListKind::Bullet;
        else if (word == "pnlvlbody" || word == "pndec")
            s.list = RichText::ListKind::Number;
        else if (word == "uc")
            s.unicodeSkip = std::clamp(parameter.value_or(1), 0, 8);
        else if (word == "u")
            unicode(parameter.value_or(0));
        else if (word == "bin")
            binary(parameter.value_or(0));
        else if (s.destination == Destination::Picture)
            pictureWord(word, parameter.value_or(0));
        else
            symbolWord(word);
    }

    // A control word that opens a group's destination; true when it was one.
    bool destinationWord(const QByteArray& word, bool optional)
    {
        GroupState& s = state();
        if (s.destination == Destination::Skip)
            return true;
        if (word == "fldinst") {
            s.destination = Destination::FieldInstruction;
            return true;
        }
        if (word == "fldrslt") {
            s.destination = Destination::Text;
            if (!m_fieldInstructions.empty())
                s.link = hyperlinkTarget(m_fieldInstructions.back());
            return true;
        }
        if (word == "field") {
            s.opensField = true;
            m_fieldInstructions.append(QString());
            return true;
        }
        if (word == "pict") {
            s.destination = Destination::Picture;
            s.opensPicture = true;
            m_picture = PendingPicture {};
            return true;
        }
        if (word == "shppict" || word == "pn")
            return true; // groups whose content this reader takes as it comes
        if (word == "listtext" || word == "pntext") {
            s.destination = Destination::ListText;
            m_listMarker.clear();
            return true;
        }
        static const char* const skipped[] = {
            "fonttbl",
            "colortbl",
            "stylesheet",
            "info",
            "listtable",
            "listoverridetable",
            "header",
            "headerl",
            "headerr",
            "headerf",
            "footer",
            "footerl",
            "footerr",
            "footerf",
            "footnote",
            "nonshppict",
            "object",
            "themedata",
            "colorschememapping",
            "latentstyles",
            "datastore",
            "xmlnstbl",
            "rsidtbl",
            "generator",
            "revtbl",
            "filetbl",
            "pgdsctbl",
            "annotation",
            "atnid",
            "atnauthor",
            "bkmkstart",
            "bkmkend",
            "xe",
            "tc",
            "txe",
            "mmathPr",
            "userprops",
            "docvar",
            "template",
            "falt",
        };
        for (const char* name : skipped) {
            if (word == name) {
                s.destination = Destination::Skip;
                return true;
            }
        }
        if (optional) {
            s.destination = Destination::Skip;
            return true;
        }
        return false;
    }

    void pictureWord(const QByteArray& word, int value)
    {
        if (word == "pngblip")
            m_picture.format = PictureFormat::Png;
        else if (word == "jpegblip")
            m_picture.format = PictureFormat::Jpeg;
        else if (word == "picwgoal")
            m_picture.width = value;
        else if (word == "pichgoal")
            m_picture.height = value;
        else if (word == "picscalex")
            m_picture.scaleX = value;
        else if (word == "picscaley")
            m_picture.scaleY = value;
    }

    void symbolWord(const QByteArray& word)
    {
        static const std::pair<const char*, char16_t> symbols[] = {
            {"emdash", 0x2014},    {"endash", 0x2013},    {"bullet", 0x2022},  {"lquote", 0x2018},  {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},
        };
        for (const auto& [name, character] : symbols) {
            if (word == name) {
                text(QString(QChar(character)));
                return;
            }
        }
    }

    void unicode(int value)
    {
        // Values above 32767 are written as negative 16-bit numbers; anything else is no UTF-16 unit.
        if (value >= -32768 && value <= 65535)
            text(QString(QChar(char16_t(value < 0 ? value + 65536 : value))));
        m_skipAfterUnicode = state().unicodeSkip;
    }

    void binary(int count)
    {
        const qsizetype length = std::clamp<qsizetype>(count, 0, m_in.size() - m_pos);
        if (state().destination == Destination::Picture)
            m_picture.binary.append(m_in.mid(m_pos, length));
        m_pos += length;
    }

    void literal(char c)
    {
        if (m_groups.empty())
            return;
        if (state().destination == Destination::Picture) {
            if (text::hexDigitValue(c) >= 0)
                m_picture.hex.append(c);
            return;
        }
        if (m_skipAfterUnicode > 0) {
            --m_skipAfterUnicode;
            return;
        }
        text(QString(cp1252(static_cast<unsigned char>(c))));
    }

    void text(const QString& s)
    {
        if (m_groups.empty())
            return;
        switch (state().destination) {
        case Destination::Text:
            appendRun(s);
            break;
        case Destination::FieldInstruction:
            if (!m_fieldInstructions.empty())
                m_fieldInstructions.back().append(s);
            break;
        case Destination::ListText:
            m_listMarker.append(s);
            break;
        case Destination::Skip:
        case Destination::Picture:
            break;
        }
    }

    void appendRun(const QString& s)
    {
        const GroupState& g = state();
        std::vector<RichText::Run>& runs = m_runs;
        if (!runs.empty() && !runs.back().isPicture() && runs.back().bold == g.bold && runs.back().italic == g.italic &&
            runs.back().underline == g.underline && runs.back().link == g.link) {
            runs.back().text.append(s);
            return;
        }
        RichText::Run run;
        run.text = s;
        run.bold = g.bold;
        run.italic = g.italic;
        run.underline = g.underline;
        run.link = g.link;
        runs.push_back(std::move(run));
    }

    void finishPicture()
    {
        QByteArray bytes = m_picture.binary;
        if (bytes.isEmpty())
            bytes = QByteArray::fromHex(m_picture.hex);
        const std::optional<RichText::PictureName> name = RichText::pictureName(bytes);
        const bool wanted = (m_picture.format == PictureFormat::Png && bytes.startsWith("\x89PNG")) ||
            (m_picture.format == PictureFormat::Jpeg && bytes.startsWith("\xFF\xD8\xFF"));
        if (!name || !wanted || m_groups.empty())
            return;
        m_pictures[name->name] = RichText::Picture {name->mimeType, name->fileName, std::nullopt};
        m_pictureBytes[name->fileName] = bytes;
        RichText::Run run;
        run.picture = name->name;
        if (m_picture.width > 0)
            run.width = pointsFromScaledTwips(m_picture.width, m_picture.scaleX);
        if (m_picture.height > 0)
            run.height = pointsFromScaledTwips(m_picture.height, m_picture.scaleY);
        m_runs.push_back(std::move(run));
    }

    // Sizes come in twips (1/20 point), scaled in percent; office suites write scales such as 88 %, so the
    // product is rounded, not cut (45 twips at 88 % is 1.98 points, drawn as 2).
    static int pointsFromScaledTwips(qint64 twips, int scalePercent)
    {
        return int(std::llround(double(twips) * std::clamp(scalePercent, 1, 1000) / 100.0 / 20.0));
    }

    void resetParagraph()
    {
        state().list.reset();
        state().level = 0;
    }

    void endParagraph(bool explicitEnd)
    {
        if (!explicitEnd && m_runs.empty())
            return;
        RichText::Paragraph paragraph;
        const GroupState properties = m_groups.empty() ? GroupState {} : state();
        if (properties.list || m_listMarkerSeen) {
            paragraph.list = m_listMarkerSeen ? listKindForMarker(m_listMarker) : *properties.list;
            paragraph.level = properties.level;
        }
        paragraph.runs = std::move(m_runs);
        m_runs.clear();
        m_paragraphs.push_back(std::move(paragraph));
        m_listMarkerSeen = false;
        m_listMarker.clear();
    }

    const QByteArray& m_in;
    qsizetype m_pos = 0;
    std::vector<GroupState> m_groups;
    bool m_groupStartsDestination = false;
    bool m_optionalDestination = false;
    int m_skipAfterUnicode = 0;
    QList<QString> m_fieldInstructions;
    PendingPicture m_picture;
    QString m_listMarker;
    bool m_listMarkerSeen = false;
    std::vector<RichText::Run> m_runs;
    std::vector<RichText::Paragraph> m_paragraphs;
    std::map<QString, RichText::Picture> m_pictures;
    PictureBytes m_pictureBytes;
};

} // namespace

std::optional<RichTextWithPictures> readRtf(const QByteArray& bytes)
{
    return Parser(bytes).parse();
}

} // namespace zv
