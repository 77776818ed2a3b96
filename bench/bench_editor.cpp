// The snippet library page on a library of 10,000 snippets: one character typed into the search field (the list
// filters and redraws its rows), and one typed into the form's name field, also at 100,000 (the form saves the
// snippet, the store writes the file once the typing pauses, the list and sidebar follow). A frame is 16 ms.
#include "BenchLibrary.h"
#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/QtScheduler.h"
#include "editor/LibraryModel.h"
#include "editor/LibraryToolbar.h"
#include "editor/LibraryView.h"
#include "editor/SnippetEditor.h"
#include "editor/SnippetList.h"
#include "library/RichTextQt.h"
#include "library/SnippetStore.h"
#include "library/format/SnippetFileWriter.h"
#include "uikit/QtDialogs.h"
#include "uikit/UXSearchField.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>

using namespace zv;

namespace {

struct Page
{
    QTemporaryDir dir;
    Defaults defaults;
    QtScheduler scheduler;
    SystemClock clock;
    QtDialogs dialogs;
    std::unique_ptr<SnippetStore> store;
    std::unique_ptr<LibraryModel> model;
    std::unique_ptr<QWidget> window;
    LibraryToolbar* toolbar = nullptr;
    LibraryView* view = nullptr;

    explicit Page(int count)
    {
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("Snippets"));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("zivadari.json")));
        file.open(QIODevice::WriteOnly);
        file.write(SnippetFileWriter::jsonData(bench::plainLibrary(count, 20), true));
        file.close();
        store = std::make_unique<SnippetStore>(defaults, scheduler, clock, folder,
                                               QDir(dir.path()).filePath(QStringLiteral("state.json")),
                                               [] { return QStringLiteral(";"); });
        store->load(false);
        model = std::make_unique<LibraryModel>(*store, dialogs);
        window = std::make_unique<QWidget>();
        toolbar = new LibraryToolbar(*model, window.get());
        view = new LibraryView(*model, window.get());
        view->setGeometry(0, 40, 1000, 600);
        window->resize(1000, 640);
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
        QApplication::processEvents();
    }

    // Lays out and paints what the change asked for, as the next frame would.
    void frame()
    {
        QApplication::processEvents();
        view->list()->viewport()->repaint();
    }
};

void typeIntoSearch(benchmark::State& state)
{
    Page page(int(state.range(0)));
    QLineEdit* field = page.toolbar->searchField();
    const QString letters = QStringLiteral("snippet 12");
    int i = 0;
    for (auto _ : state) {
        // One keystroke: the next letter, or back to empty once the word is typed.
        if (i == letters.size()) {
            field->clear();
            i = 0;
        } else {
            QTest::keyClick(field, letters[i].toLatin1());
            ++i;
        }
        page.frame();
    }
}
BENCHMARK(typeIntoSearch)->Arg(10'000)->Unit(benchmark::kMillisecond);

void typeIntoForm(benchmark::State& state)
{
    Page page(int(state.range(0)));
    page.model->setSelection({page.store->library().snippets[5000].id});
    QApplication::processEvents();
    QLineEdit* name = page.view->editor()->nameField();
    int i = 0;
    qint64 longest = 0;
    QElapsedTimer keystroke;
    for (auto _ : state) {
        keystroke.start();
        if (++i % 20 == 0)
            name->clear();
        QTest::keyClick(name, 'x');
        page.frame();
        longest = std::max(longest, keystroke.nsecsElapsed());
    }
    // The file is written when the typing pauses, in one write for the keystrokes before: the keystroke that
    // takes the write's result (putting the file in place) is the longest.
    state.counters["longestMs"] = double(longest) / 1e6;
}
BENCHMARK(typeIntoForm)->Arg(10'000)->Arg(100'000)->MinTime(3.0)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A snippet with six photographs of 4900 × 4900 pixels, shown 300 points wide in the editor: the document made for
// the form and its first drawing, on the main thread. The decoding at the shown size runs on workers and is not
// counted; waiting for it is (`decoded`), apart.
void showSixLargePictures(benchmark::State& state)
{
    QImage photo(4900, 4900, QImage::Format_RGB32);
    photo.fill(QColor(40, 90, 160));
    const QByteArray png = *RichTextQt::pngData(photo);
    const auto name = *RichText::pictureName(png);
    RichText::Paragraph paragraph;
    for (int i = 0; i < 6; ++i) {
        RichText::Run run;
        run.picture = name.name;
        run.width = 300;
        run.height = 300;
        paragraph.runs.push_back(run);
    }
    QImage canvas(1000, 2000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const auto document = RichTextQt::attributedString({paragraph}, QApplication::font(), {{name.name, png}});
        document->setTextWidth(1000);
        QPainter painter(&canvas);
        document->drawContents(&painter);
        painter.end();
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(showSixLargePictures)->Iterations(3)->Unit(benchmark::kMillisecond);
