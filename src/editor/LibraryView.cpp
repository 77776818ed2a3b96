#include "LibraryView.h"

#include "LibraryCard.h"
#include "LibraryModel.h"
#include "LibrarySidebar.h"
#include "SnippetEditor.h"
#include "SnippetList.h"
#include "library/SnippetStore.h"
#include "uikit/UXButton.h"
#include "uikit/UXLabel.h"
#include "uikit/UXSymbolLabel.h"
#include "uikit/UXTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>

namespace zv {

namespace {

// The banner's rounded, solid backing.
class Banner : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const UXColors colors = UXTheme::shared().colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(shape, colors.surface);
        painter.setPen(QPen(colors.separator, 1));
        painter.drawPath(shape);
    }
};

} // namespace

LibraryView::LibraryView(LibraryModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("libraryView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 14, 20);
    row->setSpacing(12);

    auto* sidebar = new LibrarySidebar(model, this);
    sidebar->setFixedWidth(LibrarySidebar::columnWidth());
    row->addWidget(sidebar);

    auto* listCard = new LibraryCard(this);
    listCard->setFixedWidth(listWidth);
    auto* listLayout = new QVBoxLayout(listCard);
    listLayout->setContentsMargins(1, 4, 1, 4);
    m_list = new SnippetList(model, listCard);
    listLayout->addWidget(m_list);
    row->addWidget(listCard);

    m_detail = new QWidget(this);
    m_detailStack = new QStackedLayout(m_detail);
    m_empty = new LibraryCard(m_detail);
    m_empty->setObjectName(QStringLiteral("emptyDetail"));
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch(1);
    auto* symbol = new UXSymbolLabel(QStringLiteral("curlybraces"), 34, &UXColors::secondaryText, m_empty);
    symbol->setAlignment(Qt::AlignCenter);
    m_emptyTitle = new UXLabel(QString(), 17, QFont::DemiBold, &UXColors::text, m_empty);
    m_emptyTitle->setObjectName(QStringLiteral("emptyDetailTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    auto* description = new UXLabel(tr("Type an abbreviation anywhere and it turns into the snippet's text."), 13,
                                    QFont::Normal, &UXColors::secondaryText, m_empty);
    description->setAlignment(Qt::AlignCenter);
    description->setWrapping(true);
    auto* newSnippet = new UXButton(tr("New Snippet"), m_empty);
    newSnippet->setObjectName(QStringLiteral("emptyNewSnippet"));
    connect(newSnippet, &QAbstractButton::clicked, &model, &LibraryModel::newSnippet);
    emptyLayout->addWidget(symbol);
    emptyLayout->addWidget(m_emptyTitle);
    emptyLayout->addWidget(description);
    emptyLayout->addSpacing(8);
    emptyLayout->addWidget(newSnippet, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_detailStack->addWidget(m_empty);
    row->addWidget(m_detail, 1);

    m_banner = new Banner(this);
    m_banner->setObjectName(QStringLiteral("problemBanner"));
    auto* bannerLayout = new QHBoxLayout(m_banner);
    bannerLayout->setContentsMargins(10, 10, 10, 10);
    m_bannerSymbol =
        new UXSymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 14, &UXColors::destructive, m_banner);
    m_bannerText = new UXLabel(QString(), 12, QFont::Normal, &UXColors::text, m_banner);
    m_bannerText->setObjectName(QStringLiteral("problemText"));
    bannerLayout->addWidget(m_bannerSymbol);
    bannerLayout->addWidget(m_bannerText);

    connect(&model, &LibraryModel::selectionChanged, this, &LibraryView::showDetail);
    connect(&model, &LibraryModel::searchChanged, this, &LibraryView::showDetail);
    connect(&model, &LibraryModel::sectionChanged, this, &LibraryView::showDetail);
    connect(&model, &LibraryModel::snippetMade, this, &LibraryView::focusName);
    connect(&model.store(), &SnippetStore::libraryChanged, this, &LibraryView::libraryChanged);
    connect(&model.store(), &SnippetStore::problemChanged, this, &LibraryView::showProblem);
    showDetail();
    showProblem();
}

void LibraryView::showDetail()
{
    if (m_leavingEditor)
        return;
    const QSet<QString> leaving = m_model.shownSelection();
    finishLeavingEditor(leaving.size() == 1 ? std::optional(*leaving.begin()) : std::nullopt);
    const QSet<QString> selection = m_model.shownSelection();
    std::optional<Snippet> snippet;
    if (selection.size() == 1)
        snippet = m_model.store().snippet(*selection.begin());
    if (snippet) {
        // The form belongs to one selected id: another id builds a fresh one, the same id keeps it.
        if (!m_editor || m_editor->property("selectedId").toString() != *selection.begin()) {
            delete m_editor;
            m_editor = new SnippetEditor(*snippet, m_model.store(), m_model.dialogs(), m_detail);
            m_editor->setWaylandSession(m_model.waylandSession());
            m_editor->setProperty("selectedId", *selection.begin());
            m_detailStack->addWidget(m_editor);
        }
        m_detailStack->setCurrentWidget(m_editor);
        return;
    }
    if (m_editor) {
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    m_emptyTitle->setText(selection.size() < 2 ? tr("No Snippet Selected")
                                               : tr("%n snippets selected", nullptr, int(selection.size())));
    m_detailStack->setCurrentWidget(m_empty);
}

// An edit in the form can take its snippet out of the search; the form stays while its snippet is the one
// selected, and the list shows the row again once the search changes.
void LibraryView::libraryChanged()
{
    const QSet<QString>& selection = m_model.selection();
    if (m_editor && selection.size() == 1 && m_editor->property("selectedId").toString() == *selection.begin() &&
        m_model.store().snippet(*selection.begin()))
        return;
    showDetail();
}

// A new snippet's name is the first thing to type: the whole of "New Snippet" selected, typing replaces it.
void LibraryView::focusName(const QString& id)
{
    if (!m_editor || m_editor->snippetId() != id)
        return;
    m_editor->nameField()->setFocus(Qt::OtherFocusReason);
    m_editor->nameField()->selectAll();
}

// Leaving a form is leaving its abbreviation field: an abbreviation typed there and not yet adopted counts as
// finished. Adopting it changes the library, whose notice comes back here and waits for this call to end.
void LibraryView::finishLeavingEditor(const std::optional<QString>& shownId)
{
    if (!m_editor || (shownId && m_editor->property("selectedId").toString() == *shownId))
        return;
    m_leavingEditor = true;
    m_editor->form().finishAbbreviation();
    m_leavingEditor = false;
}

void LibraryView::showProblem()
{
    const std::optional<QString>& problem = m_model.store().problem();
    m_bannerText->setText(problem.value_or(QString()));
    m_banner->setVisible(problem.has_value());
    placeBanner();
}

void LibraryView::placeBanner()
{
    if (m_banner->isHidden())
        return;
    m_bannerText->setMaximumWidth(std::max(100, width() - 80));
    m_banner->adjustSize();
    const QSize size = m_banner->sizeHint().boundedTo(QSize(width() - 24, height()));
    m_banner->setGeometry((width() - size.width()) / 2, height() - size.height() - 12, size.width(), size.height());
    m_banner->raise();
}

void LibraryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBanner();
}

} // namespace zv
