#pragma once

#include "platform/Pasteboard.h"

#include <utility>

namespace zv::test {

// An in-memory pasteboard whose change count rises, and which announces it, on every write and clear, ours or
// (through copyFromElsewhere) another application's.
class FakePasteboard final : public Pasteboard
{
public:
    qint64 changeCount() const override { return m_changeCount; }
    QList<PasteboardItem> items() const override
    {
        ++itemReads;
        return m_items;
    }
    std::optional<QString> string() const override
    {
        ++stringReads;
        for (const auto& item : m_items) {
            if (item.contains(pasteboard_type::PlainText))
                return QString::fromUtf8(item.value(pasteboard_type::PlainText));
        }
        return std::nullopt;
    }
    void clear() override
    {
        m_items.clear();
        ++clears;
        countChange();
    }
    void write(const QList<PasteboardItem>& items) override
    {
        m_items = items;
        writes.append(items);
        countChange();
    }

    // With `deferTaken`, whenContentTaken waits for takeContent() (an X11 application pasting).
    void whenContentTaken(std::function<void(const QString& type)> taken) override
    {
        if (deferTaken)
            m_taken = std::move(taken);
        else
            taken(takenType);
    }
    // The application reads `type` first (the rich form by default, as a word processor does).
    void takeContent(const QString& type = pasteboard_type::Html)
    {
        if (auto taken = std::exchange(m_taken, nullptr))
            taken(type);
    }
    QString takenType = pasteboard_type::Html; // what an application that takes at once reads first
    bool deferTaken = false;
    // How often the content was read: each read waits for the owner on a real desktop.
    mutable int itemReads = 0;
    mutable int stringReads = 0;

    bool isReadyToWrite() const override { return readyToWrite; }
    bool readyToWrite = true;

    Pasteboard* pasteSelection() override { return selection; }
    // The paste selection this pasteboard reports (another fake, as X11's PRIMARY beside CLIPBOARD); none by default.
    FakePasteboard* selection = nullptr;

    // Another application copies something.
    void copyFromElsewhere(const QList<PasteboardItem>& items)
    {
        m_items = items;
        countChange();
    }
    void copyTextFromElsewhere(const QString& text)
    {
        copyFromElsewhere({PasteboardItem {{pasteboard_type::PlainText, text.toUtf8()}}});
    }

    QList<QList<PasteboardItem>> writes; // every write of the code under test, in order
    int clears = 0; // clears by the code under test: a clipboard manager sees each as an empty clipboard

private:
    void countChange()
    {
        ++m_changeCount;
        Q_EMIT changed();
    }

    QList<PasteboardItem> m_items;
    std::function<void(const QString& type)> m_taken;
    qint64 m_changeCount = 1;
};

} // namespace zv::test
