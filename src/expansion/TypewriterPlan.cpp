#include "TypewriterPlan.h"

#include "core/Text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

bool isLineBreak(const QString& c)
{
    return c == QLatin1String("\n") || c == QLatin1String("\r") || c == QLatin1String("\r\n");
}

QString joined(const QStringList& list, qsizetype from, qsizetype to)
{
    QString result;
    for (qsizetype i = from; i < to; ++i)
        result += list[i];
    return result;
}

} // namespace

TypewriterPlan TypewriterPlan::make(const QString& text, int limit, bool acrossLineBreaks, double duration, double fps)
{
    const QStringList chars = text::graphemes(text);
    const qsizetype total = chars.size();
    qsizetype cut = total;
    if (!acrossLineBreaks) {
        const auto it = std::find_if(chars.begin(), chars.end(), isLineBreak);
        cut = it - chars.begin();
    }
    const qsizetype n = std::min<qsizetype>(cut, limit);

    TypewriterPlan plan;
    plan.rest = joined(chars, n, total);
    if (n == 0)
        return plan;

    const long frames = std::max(1L, std::lround(fps * duration));
    qsizetype done = 0;
    for (long i = 1; i <= frames; ++i) {
        const double p = std::clamp(double(i) / double(frames), 0.0, 1.0);
        const qsizetype reached = i == frames ? n : qsizetype((3 * p * p - 2 * p * p * p) * double(n));
        if (reached > done) {
            plan.steps.push_back({double(i) / double(frames) * duration, joined(chars, done, reached)});
            done = reached;
        }
    }
    return plan;
}

std::vector<TypewriterPlan::Key> TypewriterPlan::keys(const QString& text)
{
    std::vector<Key> result;
    QString chunk;
    const auto flush = [&] {
        if (!chunk.isEmpty())
            result.push_back({Key::Kind::Text, std::exchange(chunk, QString())});
    };
    for (const QString& c : text::graphemes(text)) {
        if (isLineBreak(c)) {
            flush();
            result.push_back({Key::Kind::Newline, {}});
        } else if (c == QLatin1String("\t")) {
            flush();
            result.push_back({Key::Kind::Tab, {}});
        } else {
            if (chunk.size() + c.size() > maxChunk)
                flush();
            chunk += c;
        }
    }
    flush();
    return result;
}

} // namespace zv
