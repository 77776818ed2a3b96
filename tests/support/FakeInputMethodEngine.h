#pragma once

#include "platform/InputMethodEngine.h"
#include "platform/KeyCodes.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace zv::test {

// An input method the test drives: type() hands a key to the handler as the framework would and tells whether it
// was kept back; every edit of the field is recorded in order, in a short notation ("delete 2", "commit hi",
// "key 51", "replay x", "landed?"). Like the real engines it says when its answers change: on start and stop, and
// when a test chooses it or lists it through the setters.
class FakeInputMethodEngine final : public InputMethodEngine
{
public:
    bool start(Handler h) override
    {
        if (!canStart)
            return false;
        const bool wasRunning = isRunning();
        handler = std::move(h);
        if (!wasRunning)
            Q_EMIT changed();
        return true;
    }
    void stop() override
    {
        if (!std::exchange(handler, nullptr))
            return;
        Q_EMIT changed();
    }
    bool isRunning() const override { return bool(handler); }
    bool isChosen() const override
    {
        ++answersRead;
        return isRunning() && chosen;
    }
    bool isListed() const override
    {
        ++answersRead;
        return isRunning() && listed;
    }
    InputField field() const override { return currentField; }

    void deleteBeforeCaret(int characters) override
    {
        edits.append(QStringLiteral("delete %1").arg(characters));
        removeShown(characters);
    }
    void commit(const QString& text) override
    {
        edits.append(QStringLiteral("commit ") + text);
        show(text);
    }
    void postKey(int keyCode, quint64 flags) override
    {
        edits.append(flags ? QStringLiteral("key %1+%2").arg(keyCode).arg(flags)
                           : QStringLiteral("key %1").arg(keyCode));
        if (keyCode == keys::Delete && !flags)
            removeShown(1);
    }
    void replay(const InputMethodKey& key) override
    {
        edits.append(QStringLiteral("replay ") + (key.text.isEmpty() ? QString::number(key.keyCode) : key.text));
        show(key.text);
    }
    bool requestLanded() override
    {
        edits.append(QStringLiteral("landed?"));
        return saysWhenLanded;
    }

    // Whether the desktop has the engine as its input source while it runs; set before start, or through setChosen
    // afterwards, which says so as the desktop's menu would.
    bool chosen = true;
    // Whether the framework lists it (its component file is installed).
    bool listed = true;
    void setChosen(bool on) { set(chosen, on); }
    void setListed(bool on) { set(listed, on); }
    // How often isChosen and isListed were asked.
    mutable int answersRead = 0;
    // Whether the field tells when the posted keys have landed (landed()), as GTK's do.
    bool saysWhenLanded = true;

    // A key that types `text` (a plain character key when `keyCode` is left out).
    bool type(const QString& text, int keyCode = keys::A, quint64 flags = 0)
    {
        InputMethodKey key;
        key.keyCode = keyCode;
        key.flags = flags;
        key.text = text;
        const bool kept = send({InputMethodEvent::Type::KeyDown, key});
        if (!kept && !(flags & keys::CtrlFlag))
            keyCode == keys::Delete ? removeShown(1) : show(text);
        return kept;
    }
    // Each character of `text` as its own key; true when any of them was kept back.
    bool typeEach(const QString& text)
    {
        bool kept = false;
        for (const QChar c : text)
            kept = type(QString(c)) || kept;
        return kept;
    }
    bool press(int keyCode, quint64 flags = 0) { return type({}, keyCode, flags); }
    bool send(const InputMethodEvent& event) { return handler && handler(event); }
    void landed() { send({InputMethodEvent::Type::Landed, {}}); }

    bool canStart = true;
    InputField currentField = fieldWithItsText();

    static InputField fieldWithItsText()
    {
        InputField f;
        f.surroundingText = true;
        f.textBeforeCaret = QString();
        return f;
    }
    QStringList edits;
    Handler handler;

private:
    void set(bool& answer, bool on)
    {
        if (std::exchange(answer, on) != on)
            Q_EMIT changed();
    }
    // A field that has reported its text shows every key and edit that reaches it at once, as GTK's do in their
    // sync mode; one that has not (the text set to none) stays silent.
    void show(const QString& text)
    {
        if (currentField.textBeforeCaret)
            *currentField.textBeforeCaret += text;
    }
    void removeShown(int characters)
    {
        if (!currentField.textBeforeCaret)
            return;
        std::u32string shown = currentField.textBeforeCaret->toStdU32String();
        shown.resize(shown.size() - std::min(shown.size(), size_t(characters)));
        currentField.textBeforeCaret = QString::fromStdU32String(shown);
    }
};

} // namespace zv::test
