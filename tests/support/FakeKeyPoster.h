#pragma once

#include "platform/KeyPoster.h"

#include <QList>

namespace zv::test {

// Records what would have been posted, in order.
class FakeKeyPoster final : public KeyPoster
{
public:
    struct Posted
    {
        enum class Kind { Key, Text, Paste };
        Kind kind = Kind::Key;
        int keyCode = 0;
        quint64 flags = 0;
        QString text;

        bool operator==(const Posted&) const = default;
    };

    static Posted key(int keyCode, quint64 flags = 0) { return {Posted::Kind::Key, keyCode, flags, {}}; }
    static Posted text(const QString& text) { return {Posted::Kind::Text, 0, 0, text}; }
    static Posted paste() { return {Posted::Kind::Paste, 0, 0, {}}; }

    void postKey(int keyCode, quint64 flags) override { posted.append(key(keyCode, flags)); }
    void postText(const QString& t) override { posted.append(text(t)); }
    void postPaste() override { posted.append(paste()); }

    QList<Posted> posted;
};

} // namespace zv::test
