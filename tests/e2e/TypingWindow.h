#pragma once

// An application the user types into, started and focused, with its text read back the way it can be: its text
// view over AT-SPI, what its terminal passed on, or its window's title.
// Include after Qt headers: Xlib's macros break them.

#include "E2ESupport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>

#include "EditorView.h"
#include "ForeignWindow.h"
#include "OtherKeyboard.h"
#include "TerminalCapture.h"
#include "XWindows.h"

namespace zv::e2e {

// Where a typing target's text is read back: its text view over AT-SPI, what a terminal passed to `cat`, or its
// window's title after "field:" (the test's own web page, whose title follows its textarea).
enum class ReadBack { Accessibility, Terminal, Title };

struct TypingTarget
{
    const char* name;
    QString program; // empty: the session's mousepad
    QStringList arguments;
    ReadBack readBack = ReadBack::Accessibility;
    QStringList environment = {}; // NAME=value entries for the program
};

// A typing target running and focused, with its text readable; the text so far is kept so that a run can be told
// apart in a terminal, whose output only grows.
class TypingWindow
{
public:
    explicit TypingWindow(const TypingTarget& target)
        : m_target(target)
    {
        QStringList arguments = target.arguments;
        if (target.readBack == ReadBack::Terminal)
            arguments += m_capture.command();
        if (target.program.isEmpty()) {
            focusEditor();
            m_ready = m_editor.find();
            return;
        }
        m_window = std::make_unique<ForeignWindow>(target.program, arguments, target.environment);
        if (!m_window->isFocused()) {
            m_problem = m_window->hasWindow() ? "its window did not get the focus" : "no window of it was shown";
            return;
        }
        // A browser starts slowly on a busy machine and shows its page on the accessibility bus later still.
        if (target.readBack == ReadBack::Terminal)
            m_ready = waitUntil([&] { return m_capture.isReady(); }, 30000);
        else if (target.readBack == ReadBack::Title)
            m_ready = waitUntil([&] { return windowName(m_window->window()).startsWith(titlePrefix); }, 30000);
        else
            m_ready = waitUntil([&] { return m_editor.find(m_window->pid()); }, 30000);
        if (!m_ready)
            m_problem = target.readBack == ReadBack::Terminal ? "the terminal runs no cat"
                : target.readBack == ReadBack::Title          ? "the page's title never followed its textarea"
                                                              : "no text view of it on the accessibility bus";
    }

    bool isReady() const { return m_ready; }
    const char* problem() const { return m_problem; }

    QString text() const
    {
        switch (m_target.readBack) {
        case ReadBack::Terminal:
            return m_capture.text();
        case ReadBack::Title:
            return windowName(m_window->window()).mid(titlePrefix.size());
        case ReadBack::Accessibility:
            break;
        }
        return m_editor.text();
    }

    // Empties an editor; a terminal's run starts where its output ends.
    void startRun()
    {
        m_before = 0;
        if (m_target.readBack == ReadBack::Terminal) {
            m_before = text().size();
            return;
        }
        xdotool({"key", "--clearmodifiers", "ctrl+a", "BackSpace"});
        ASSERT_TRUE(waitUntil([&] { return text().isEmpty(); })) << text().toStdString();
    }

    QString runText() const { return text().mid(m_before); }

private:
    static inline const QString titlePrefix = QStringLiteral("field:");

    const TypingTarget& m_target;
    TerminalCapture m_capture;
    Editor m_editor;
    std::unique_ptr<ForeignWindow> m_window;
    bool m_ready = false;
    const char* m_problem = "";
    qsizetype m_before = 0;
};

// Each run's text, typed at one speed, is exact or not; the counts per speed are recorded for the notes.
inline void expectExactRuns(TypingWindow& window, OtherKeyboard& keyboard, const QList<Stroke>& typed,
                            const QString& expected, const QList<int>& msPerKey, int runs, const char* name)
{
    for (const int ms : msPerKey) {
        int exact = 0;
        for (int run = 0; run < runs; ++run) {
            window.startRun();
            typeStrokes(keyboard, typed, ms);
            const bool good = waitUntil([&] { return window.runText() == expected; }, 3000);
            EXPECT_TRUE(good) << ms << " ms per key: " << window.runText().toStdString();
            exact += good ? 1 : 0;
        }
        std::printf("e2e: %s, %d ms per key: %d of %d exact\n", name, ms, exact, runs);
        std::fflush(stdout);
    }
}

} // namespace zv::e2e
