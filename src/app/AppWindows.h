#pragma once

#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace zv {

class Defaults;
class WindowForeground;

// The application's small windows (About, review, Help): each made on its first request and kept for the rest
// of the run, so that closing only hides it and the next request shows it as it was left. A window counts in
// the foreground once from showing until it closes, however often it is asked for meanwhile.
class AppWindows : public QObject
{
    Q_OBJECT
public:
    // The content of each window; the review's takes the action that closes its window. Each optional: an
    // empty one leaves its window empty.
    struct Ports
    {
        std::function<QWidget*()> about;
        std::function<QWidget*(std::function<void()> close)> review;
        std::function<QWidget*()> help;
    };

    static inline const QString aboutKey = QStringLiteral("about");
    static inline const QString reviewKey = QStringLiteral("review");
    static inline const QString helpKey = QStringLiteral("help");
    // The Help window's first size, and where its frame is kept between runs.
    static constexpr QSize helpSize {760, 600};
    static inline const QString helpFrameKey = QStringLiteral("NSWindow Frame Help");

    AppWindows(WindowForeground& foreground, Defaults& defaults, Ports views, QObject* parent = nullptr);
    ~AppWindows() override;

    void showAbout();
    void showReview();
    void showHelp();
    // Closes the review window when it exists; otherwise nothing.
    void closeReview();

    // The window under `key`, or null before its first showing.
    QWidget* window(const QString& key) const { return m_windows.value(key); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const QString& key);
    QWidget* make(const QString& key);
    QWidget* makeContent(const QString& key);
    void restoreHelpFrame(QWidget* window);

    WindowForeground& m_foreground;
    Defaults& m_defaults;
    Ports m_views;
    QHash<QString, QWidget*> m_windows;
};

} // namespace zv
