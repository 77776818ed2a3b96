#include "Base64.h"

namespace zv::base64 {

namespace {
bool isAlphabet(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
} // namespace

std::optional<QByteArray> decodeStrict(QStringView text)
{
    const qsizetype n = text.size();
    if (n % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    if (n > 0 && text[n - 1] == u'=')
        padding = (n > 1 && text[n - 2] == u'=') ? 2 : 1;
    for (qsizetype i = 0; i < n - padding; ++i) {
        if (!isAlphabet(text[i].unicode()))
            return std::nullopt;
    }
    return QByteArray::fromBase64(text.toLatin1());
}

} // namespace zv::base64
