#pragma once

#include "ShortcutKeyRecorder.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace zv {

class KeyboardLayout;
class ShortcutRecorder;

// The record button of a shortcut recorder: the shortcut's symbols, "Record Shortcut" or "Type shortcut…" on a
// rounded surface whose border shows recording (accent, 2 points) or a conflict (orange, 1 point).
class ShortcutRecordButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int minimumWidth = 132;
    static constexpr double cornerRadius = 6;
    // Room around the rounded surface for the keyboard focus ring.
    static constexpr int ringRoom = 3;

    explicit ShortcutRecordButton(ShortcutRecorder& owner);

    QFont labelFont() const;
    QColor labelColor() const;
    QColor borderColor() const;
    double borderWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ShortcutRecorder& m_owner;
};

// The control with which the user records a global shortcut: a button that shows the current one and, clicked,
// waits for the next key press (the global hot keys suspended meanwhile), and a small button that removes it.
// The owner keeps the shortcut: it is shown through setShortcut() and every change comes out of `edited`.
class ShortcutRecorder : public QWidget
{
    Q_OBJECT
public:
    ShortcutRecorder(SearchHotKey& hotKey, Sound& sound, const KeyboardLayout* layout, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    std::optional<KeyShortcut> shortcut() const { return m_shortcut; }
    void setShortcut(const std::optional<KeyShortcut>& shortcut);
    bool hasConflict() const { return m_hasConflict; }
    void setHasConflict(bool conflict);

    ShortcutKeyRecorder& recorder() { return m_recorder; }
    bool isRecording() const { return m_recorder.isRecording(); }

    // "Type shortcut…" while recording, else the shortcut's symbols, else "Record Shortcut".
    QString labelText() const;
    QString toolTipText() const;

    // Keeps the control in step with a shortcut setting of `source` and hands the user's changes to its setter.
    template <typename Source, typename Changed>
    void bind(Source* source, std::optional<KeyShortcut> (Source::*read)() const, Changed changed,
              void (Source::*write)(const std::optional<KeyShortcut>&))
    {
        setShortcut((source->*read)());
        QObject::connect(source, changed, this, [this, source, read] { setShortcut((source->*read)()); });
        QObject::connect(this, &ShortcutRecorder::edited, source,
                         [source, write](const std::optional<KeyShortcut>& value) { (source->*write)(value); });
    }

Q_SIGNALS:
    // The recorded shortcut, or none when the user removed it.
    void edited(const std::optional<zv::KeyShortcut>& shortcut);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void toggleRecording();
    void holdKeyboard();
    void edit(const std::optional<KeyShortcut>& value);
    void updateState();

    ShortcutKeyRecorder m_recorder;
    const KeyboardLayout* m_layout;
    std::optional<KeyShortcut> m_shortcut;
    bool m_hasConflict = false;
    ShortcutRecordButton* m_record;
    QToolButton* m_remove = nullptr;
};

} // namespace zv
