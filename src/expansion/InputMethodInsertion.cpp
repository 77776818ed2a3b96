#include "InputMethodInsertion.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace zv {

namespace {

// No formatting, picture or file that a commit of the plain text would lose.
bool isPlainOnly(const QList<PasteboardItem>& items)
{
    namespace type = pasteboard_type;
    for (const PasteboardItem& item : items) {
        for (const QString& rich :
             {type::Html, type::Rtf, type::FlatRtfd, type::Png, type::Tiff, type::Jpeg, type::FileUrl}) {
            if (item.contains(rich))
                return false;
        }
    }
    return true;
}

QString plainTextOf(const QList<PasteboardItem>& items)
{
    QStringList texts;
    for (const PasteboardItem& item : items) {
        if (item.contains(pasteboard_type::PlainText))
            texts.append(QString::fromUtf8(item.value(pasteboard_type::PlainText)));
    }
    return texts.join(QLatin1Char('\n'));
}

} // namespace

InputMethodInsertion::InputMethodInsertion(Deps deps, Ports ports, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_ports(std::move(ports))
{
    if (m_deps.keyboard)
        connect(m_deps.keyboard, &RemoteKeyboard::stateChanged, this, &InputMethodInsertion::keyboardStateChanged);
}

InputMethodInsertion::~InputMethodInsertion() = default;

QString InputMethodInsertion::unavailableText()
{
    return tr("Formatting and pictures were inserted as plain text: this desktop lets no application press the paste "
              "keys in another one.");
}

QString InputMethodInsertion::refusedText()
{
    return tr("Formatting and pictures were inserted as plain text: pasting into other applications was not "
              "allowed. Zivadari asks again at its next start.");
}

void InputMethodInsertion::connectIfConsented()
{
    connectKeyboard(WithoutToken::Wait);
}

void InputMethodInsertion::connectKeyboard(WithoutToken withoutToken)
{
    if (!m_deps.keyboard)
        return;
    m_askWithoutToken = m_askWithoutToken || withoutToken == WithoutToken::Ask;
    if (m_readingToken)
        return;
    m_readingToken = true;
    auto connectWith = [self = QPointer(this)](const QString& token) {
        if (!self)
            return;
        self->m_readingToken = false;
        const bool ask = std::exchange(self->m_askWithoutToken, false);
        if (!token.isEmpty() || ask)
            self->m_deps.keyboard->connectKeyboard(token);
    };
    if (m_ports.readRestoreToken)
        m_ports.readRestoreToken(std::move(connectWith));
    else
        connectWith({});
}

void InputMethodInsertion::insertSnippet(const Snippet& snippet)
{
    const std::optional<QString> clipboard = m_deps.pasteboard.string();
    if (!snippet.rich) {
        const ExpandedText text = m_deps.expansion.expandText(snippet.text, clipboard);
        m_deps.expander.whenFieldFocused([this, text] { m_deps.expander.commitAtCaret(text.text, text.cursorOffset); });
        return;
    }
    const ExpandedRichItem rich = m_deps.expansion.expandRich(*snippet.rich, clipboard);
    paste({{rich.item}, QString::fromUtf8(rich.item.value(pasteboard_type::PlainText)), rich.plainCursorOffset});
}

void InputMethodInsertion::insertItems(const QList<PasteboardItem>& items)
{
    if (isPlainOnly(items)) {
        const QString text = plainTextOf(items);
        m_deps.expander.whenFieldFocused([this, text] { m_deps.expander.commitAtCaret(text, 0); });
        return;
    }
    paste({items, plainTextOf(items), 0});
}

void InputMethodInsertion::paste(Paste paste)
{
    if (!m_deps.keyboard) {
        insertPlainInstead(paste, RemoteKeyboard::State::Unavailable);
        return;
    }
    switch (m_deps.keyboard->state()) {
    case RemoteKeyboard::State::Ready:
        m_deps.expander.whenFieldFocused([this, paste] { pasteNow(paste); });
        return;
    case RemoteKeyboard::State::Refused:
    case RemoteKeyboard::State::Unavailable:
        insertPlainInstead(paste, m_deps.keyboard->state());
        return;
    case RemoteKeyboard::State::Idle:
    case RemoteKeyboard::State::Connecting:
        // The desktop may ask the user first: the paste waits for the answer.
        m_waiting = std::move(paste);
        connectKeyboard(WithoutToken::Ask);
        return;
    }
}

void InputMethodInsertion::keyboardStateChanged()
{
    if (!m_waiting || m_deps.keyboard->state() == RemoteKeyboard::State::Connecting)
        return;
    paste(*std::exchange(m_waiting, std::nullopt));
}

void InputMethodInsertion::pasteNow(const Paste& paste)
{
    RemoteKeyboard* keyboard = m_deps.keyboard;
    m_deps.inserter.pasteItems(paste.items, [keyboard] { keyboard->postPaste(); });
}

bool InputMethodInsertion::pasteTyped(const PasteboardItem& item)
{
    const RemoteKeyboard::State state = m_deps.keyboard ? m_deps.keyboard->state() : RemoteKeyboard::State::Unavailable;
    switch (state) {
    case RemoteKeyboard::State::Ready:
        pasteNow({{item}, {}, 0});
        return true;
    case RemoteKeyboard::State::Idle:
        connectKeyboard(WithoutToken::Ask);
        return false;
    case RemoteKeyboard::State::Connecting:
        return false;
    case RemoteKeyboard::State::Refused:
    case RemoteKeyboard::State::Unavailable:
        tellOnce(state);
        return false;
    }
    return false;
}

void InputMethodInsertion::insertPlainInstead(const Paste& paste, RemoteKeyboard::State why)
{
    m_deps.expander.whenFieldFocused(
        [this, paste] { m_deps.expander.commitAtCaret(paste.plain, paste.plainCursorOffset); });
    tellOnce(why);
}

void InputMethodInsertion::tellOnce(RemoteKeyboard::State why)
{
    bool& told = why == RemoteKeyboard::State::Refused ? m_toldRefused : m_toldUnavailable;
    if (told || !m_ports.tell)
        return;
    told = true;
    m_ports.tell(why == RemoteKeyboard::State::Refused ? refusedText() : unavailableText());
}

} // namespace zv
