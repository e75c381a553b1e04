/*
 * Checks that, with the German language file in the program folder, the windows show no text left
 * in English, both when the program starts in German and when it switches from English. Each line
 * of the English language file that the German file lacks becomes a whole-word pattern. The texts
 * gathered from each window by visibleTexts are matched against those patterns, as are the log
 * charts' titles. The tests also check the decimal separator in a grid cell and the locale and
 * form of the date fields.
 */
#include "ProgramFolder.h"
#include "core/Language.h"
#include "ui/AboutFrm.h"
#include "ui/AcceptColorFrm.h"
#include "ui/CalDens.h"
#include "ui/ColorDB.h"
#include "ui/GetData.h"
#include "ui/GridCells.h"
#include "ui/MatchZR.h"
#include "ui/Messung.h"
#include "ui/SaveRefDlg.h"
#include "ui/Settings.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::ui;

namespace {

// Blank lines are dropped and the others trimmed, so lines compare whole whatever their
// indentation. A file that cannot be opened fails the current test but goes on, and yields no
// lines.
QStringList languageLines(const char *language)
{
    QFile file(QString(KZR_RESOURCES_DIR "/LANGUAGE/%1.txt").arg(language));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language;
    QStringList lines;
    for (const QString &line : readTextLines(file.readAll()))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

// The English lines the German file does not hold: a text on screen that is one of them, or
// holds one of them as whole words, was left untranslated. Names the English file writes as
// its own lines (none today) would go here.
const QStringList AllowedEnglish = {"KALMIR ZR"};

// A line that both files hold reads the same in both languages, so it cannot mark an untranslated
// text. Each pattern needs a non-word character or the text's end on either side, so "Save"
// matches "Save file" but not "Saved". Escaping keeps dots and brackets in the English line
// literal.
QList<QRegularExpression> englishOnly()
{
    const QStringList german = languageLines("German");
    QList<QRegularExpression> patterns;
    for (const QString &line : languageLines("English"))
        if (!german.contains(line) && !AllowedEnglish.contains(line))
            patterns << QRegularExpression("(^|\\W)" + QRegularExpression::escape(line) +
                                           "($|\\W)");
    return patterns;
}

void addItemTexts(const QAbstractItemView *view, QStringList *texts)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    // Headings come only from table views whose horizontal header is shown, since hidden headings
    // are not read by a user.
    if (const auto *table = qobject_cast<const QTableView *>(view);
        table && !table->horizontalHeader()->isHidden())
        for (int c = 0; c < model->columnCount(); ++c)
            *texts << model->headerData(c, Qt::Horizontal).toString();
    // The fixed texts of string grids and lists; the database grids hold the user's data.
    if (qobject_cast<const QTableWidget *>(view) || qobject_cast<const QListWidget *>(view))
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                *texts << model->index(r, c).data().toString();
}

// What a user reads in a window: titles, labels, captions, tool tips, tabs, group boxes,
// menus and their actions, grid headings and fixed cells, combo items, date fields.
QStringList visibleTexts(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        // Widgets that belong to another top-level window are left to that window. Menus are kept,
        // because each popup menu is a window of its own yet is reached from this one.
        if (w->window() != window && !qobject_cast<QMenu *>(w))
            continue;
        texts << w->toolTip();
        for (const QAction *action : w->actions())
            texts << action->text() << action->toolTip();
        if (const auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        if (const auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        if (const auto *group = qobject_cast<QGroupBox *>(w))
            texts << group->title();
        if (const auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i) << tabs->tabToolTip(i);
        if (const auto *menu = qobject_cast<QMenu *>(w))
            texts << menu->title();
        if (const auto *combo = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (const auto *date = qobject_cast<QDateTimeEdit *>(w))
            texts << date->text();
        if (const auto *view = qobject_cast<QAbstractItemView *>(w))
            addItemTexts(view, &texts);
    }
    QStringList shown;
    for (QString text : texts) {
        // Removing '&' drops the shortcut marks, so "&Datei" is compared as "Datei". Empty texts,
        // such as unset tool tips, are not counted.
        text.remove('&');
        if (!text.trimmed().isEmpty())
            shown << text.trimmed();
    }
    return shown;
}

class GermanWindowsTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // QFile::copy does not overwrite, so this also fails if the folder already holds a German
        // file. The copy must be in place before start() reads the language.
        ASSERT_TRUE(
            QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/German.txt", path("LANGUAGE/German.txt")));
    }

    // Opens every window and fails on each text that is still English.
    void expectGermanThroughout()
    {
        // All windows are shown and events processed before reading. Texts that a window sets when
        // it is shown are then in place.
        QWidget *const windows[] = {FrmMain,  FrmColorDB, FrmSettings, FrmMess,    FrmAbout,
                                    MatchFrm, GetDataFrm, CalDensFrm,  SaveCalFrm, FrmAcceptColor};
        for (QWidget *window : windows)
            window->show();
        QApplication::processEvents();
        const QList<QRegularExpression> english = englishOnly();
        // With no patterns every text would pass, as when the language files could not be read.
        ASSERT_FALSE(english.isEmpty());
        int checked = 0;
        for (QWidget *window : windows) {
            for (const QString &text : visibleTexts(window)) {
                ++checked;
                for (const QRegularExpression &pattern : english)
                    EXPECT_FALSE(pattern.match(text).hasMatch())
                        << window->metaObject()->className() << ": \"" << text.toStdString()
                        << "\" holds the English \"" << pattern.pattern().toStdString() << "\"";
            }
        }
        // Guards against the check passing only because too few texts were gathered.
        EXPECT_GT(checked, 200) << "the windows' texts were read";

        // The log's density chart, drawn in the window and in the report.
        const kzr::charts::LogCharts &charts = GetDataFrm->Charts;
        for (const kzr::charts::Chart *chart :
             {&charts.lab, &charts.l, &charts.dE, &charts.density})
            for (const QString &title : {chart->title, chart->xAxis.title, chart->yAxis.title})
                for (const QRegularExpression &pattern : english)
                    EXPECT_FALSE(pattern.match(title).hasMatch()) << title.toStdString();
        EXPECT_EQ(charts.density.yAxis.title, "Dichte");
        // Row 1, column 3 of the calibration grid must use a comma for the decimal point.
        EXPECT_EQ(CellText(CalDensFrm->MessGrid, 1, 3), QString::fromUtf8("±0,02"))
            << "the tolerance with the German decimal separator";

        // Date fields in the German form, with German month names in their calendars.
        const QDate today = QDate::currentDate();
        for (QDateTimeEdit *edit : {static_cast<QDateTimeEdit *>(GetDataFrm->FromDT),
                                    CalDensFrm->DateTimePicker1, MatchFrm->DateTimePicker1}) {
            EXPECT_EQ(edit->locale().language(), QLocale::German);
            // Today's date in the German short form, day first with dots, must open the field's
            // text.
            EXPECT_TRUE(edit->text().startsWith(today.toString("dd.MM.yyyy")))
                << edit->text().toStdString();
        }
    }
};

TEST_F(GermanWindowsTest, StartedInGerman)
{
    // The language is set in the configuration before start(), so the windows are built in German
    // from the first.
    setConfig("KALMIRZR", "SPRACHE", "German");
    start();
    EXPECT_EQ(QLocale().language(), QLocale::German) << "the language's locale from the start";
    expectGermanThroughout();
}

// The windows built in English take every text anew when German is chosen.
TEST_F(GermanWindowsTest, SwitchedToGerman)
{
    start();
    for (QWidget *window : std::initializer_list<QWidget *>{FrmColorDB, FrmSettings, FrmMess,
                                                            MatchFrm, GetDataFrm, CalDensFrm})
        window->show();
    QApplication::processEvents();
    // The English texts are asserted first, so the German ones that follow prove that the switch
    // changed them.
    ASSERT_EQ(FrmMain->BookPages->tabText(0), "Book A");
    ASSERT_EQ(GetDataFrm->Charts.density.yAxis.title, "Density");
    switchLanguage("German");
    EXPECT_EQ(FrmMain->BookPages->tabText(0), "Buch A");
    expectGermanThroughout();
    // Switching back must restore English texts, among them the decimal point in row 4 of the
    // calibration grid.
    switchLanguage("English");
    EXPECT_EQ(FrmMain->BookPages->tabText(0), "Book A");
    EXPECT_EQ(GetDataFrm->Filterbtn->text(), "FILTER");
    EXPECT_EQ(CellText(CalDensFrm->MessGrid, 4, 3), QString::fromUtf8("±0.02"));
}

} // namespace
