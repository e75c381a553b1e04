/*
 * Runs the demo mode around a simulated instrument on a pseudo-terminal. StartDemo creates the
 * simulator, fills its two books from the sample colours, makes it the only usable serial port,
 * and opens a DemoWindow. The window's buttons make the simulator send measurement, density,
 * raw-reading and sample lines built from its boxes. demoSeries draws random readings around the
 * filled references of book A, which measureSeries sends one per timer tick. measureLibraryColour
 * takes a random row of FrmColorDB's colour table. UseDemoFolder builds the demo's own program
 * folder and redirects the program directory to it.
 */
#include "app/Demo.h"

#include "app/DemoFolder.h"
#include "core/Home.h"
#include "core/mymath.h"
#include "data/Table.h"
#include "device/SerialLink.h"
#include "ui/ColorDB.h"
#include "zrsim/Simulator.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

using namespace kzr::device;
using namespace kzr::data;

namespace {

// A spin box with the given range and decimals; boxes with three decimals (the densities) step by
// 0.01, all others by 0.5.
QDoubleSpinBox *valueBox(double min, double max, int decimals, double value)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(min, max);
    box->setDecimals(decimals);
    box->setSingleStep(decimals == 3 ? 0.01 : 0.5);
    box->setValue(value);
    return box;
}

// With 50 readings 50 ms apart, a series takes about 2.5 seconds to send.
constexpr int SeriesLength = 50;
constexpr int SeriesInterval = 50; // ms between two readings of a series

// A signed word of a reference record at its scale.
double recordValue(quint16 word, int scale)
{
    // The word is read as a signed 16-bit value before scaling: 65036 becomes -500, so at scale 10
    // it gives -50.0, and 1450 at scale 1000 gives 1.45.
    return qint16(word) / double(scale);
}

} // namespace

// Only places of book 0 whose flag is nonzero are used, each kept with its index. An empty book
// gives an empty list, which the caller reports. The same seed gives the same series.
QList<DemoReading> demoSeries(const zrsim::Simulator &simulator, int count, quint32 seed)
{
    QList<std::pair<int, zrsim::Reference>> places;
    for (int i = 0; i < zrsim::Simulator::BookEntries; ++i)
        if (const zrsim::Reference ref = simulator.reference(0, i); ref.flag != 0)
            places.append({i, ref});
    QList<DemoReading> readings;
    if (places.isEmpty())
        return readings;
    QRandomGenerator random(seed);
    // Around zero, most readings near it: the mean of two uniform draws.
    const auto spread = [&](double width) {
        // The sum of two uniform draws minus one is triangular on (-width, width), peaking at
        // zero; with width 0.04 a density moves by at most 0.04.
        return (random.generateDouble() + random.generateDouble() - 1) * width;
    };
    for (int n = 0; n < count; ++n) {
        // A place is drawn uniformly for each reading, so one series mixes all filled references.
        const auto &[place, ref] = places[random.bounded(int(places.size()))];
        const double L = recordValue(ref.L, 10), a = recordValue(ref.a, 10),
                     b = recordValue(ref.b, 10);
        // Densities are clamped at 0 and L* to 0..100, while a* and b* are left unclamped. The
        // reference is "A" plus the place index, so place 3 gives "A3".
        DemoReading r{qMax(0.0, recordValue(ref.C, 1000) + spread(0.04)),
                      qMax(0.0, recordValue(ref.M, 1000) + spread(0.04)),
                      qMax(0.0, recordValue(ref.Y, 1000) + spread(0.04)),
                      qMax(0.0, recordValue(ref.K, 1000) + spread(0.04)),
                      qBound(0.0, L + spread(2), 100.0),
                      a + spread(3),
                      b + spread(3),
                      0,
                      "A" + QByteArray::number(place)};
        // The difference is taken between the reference and the values actually scattered, so it
        // agrees with what is sent.
        r.dE = GetDeltaE(L, a, b, r.L, r.a, r.b);
        readings.append(r);
    }
    return readings;
}

DemoWindow::DemoWindow(zrsim::Simulator *simulator, QWidget *parent)
    : QWidget(parent, Qt::Window), m_simulator(simulator)
{
    setWindowTitle("KALMIR ZR demo instrument");
    m_L = valueBox(0, 100, 2, 52.0);
    m_a = valueBox(-128, 127, 2, 48.5);
    m_b = valueBox(-128, 127, 2, 26.0);
    m_C = valueBox(0, 3, 3, 0.05);
    m_M = valueBox(0, 3, 3, 1.25);
    m_Y = valueBox(0, 3, 3, 0.95);
    m_K = valueBox(0, 3, 3, 0.10);
    m_dE = valueBox(0, 99, 2, 0.0);
    // The reference place holds at most two characters; measure and samplePatch pad it with spaces
    // to two bytes.
    m_reference = new QLineEdit("A0");
    m_reference->setMaxLength(2);
    m_channel = new QComboBox;
    m_channel->addItems({"none", "C", "M", "Y", "K"});
    m_patch = new QComboBox;
    for (const SampleColour &c : sampleColours())
        m_patch->addItem(c.name);
    // No patch is shown as chosen at first, since the boxes' start values belong to no sample
    // colour.
    m_patch->setCurrentIndex(-1);
    m_status = new QLabel(QString("Instrument on %1").arg(simulator->devicePath()));

    auto *form = new QFormLayout;
    form->addRow("Patch", m_patch);
    form->addRow("L*", m_L);
    form->addRow("a*", m_a);
    form->addRow("b*", m_b);
    form->addRow("Cyan", m_C);
    form->addRow("Magenta", m_M);
    form->addRow("Yellow", m_Y);
    form->addRow("Black", m_K);
    form->addRow("Reference", m_reference);
    form->addRow("dE", m_dE);
    form->addRow("Channel mark", m_channel);

    auto *measureButton = new QPushButton("Measure");
    auto *libraryButton = new QPushButton("Measure a library colour");
    auto *densityButton = new QPushButton("Measure densities only");
    auto *seriesButton = new QPushButton("Measure a series");
    connect(measureButton, &QPushButton::clicked, this, &DemoWindow::measure);
    connect(libraryButton, &QPushButton::clicked, this, &DemoWindow::measureLibraryColour);
    connect(densityButton, &QPushButton::clicked, this, &DemoWindow::measureDensity);
    connect(seriesButton, &QPushButton::clicked, this, &DemoWindow::measureSeries);
    // activated fires only on the user's choice, so the setCurrentIndex inside choosePatch does
    // not call it again.
    connect(m_patch, &QComboBox::activated, this, &DemoWindow::choosePatch);
    auto *readingsButton = new QPushButton("Send raw readings");
    auto *sampleButton = new QPushButton("Sample");
    connect(readingsButton, &QPushButton::clicked, this, &DemoWindow::sendPatchReadings);
    connect(sampleButton, &QPushButton::clicked, this, &DemoWindow::samplePatch);
    // One timer per window, reused by every series; measureSeries replaces its handler each time.
    m_series = new QTimer(this);
    m_series->setInterval(SeriesInterval);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {measureButton, libraryButton, densityButton, seriesButton})
        buttons->addWidget(b);

    // The patch under the sensor, for device matching: raw readings, or sampled through the table.
    auto *sensorButtons = new QHBoxLayout;
    sensorButtons->addWidget(readingsButton);
    sensorButtons->addWidget(sampleButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addLayout(sensorButtons);
    layout->addWidget(m_status);
}

void DemoWindow::measure()
{
    // A one-letter reference such as "A" is sent as "A ".
    m_simulator->sendMeasurement(
        m_C->value(), m_M->value(), m_Y->value(), m_K->value(), m_L->value(), m_a->value(),
        m_b->value(), m_reference->text().toLatin1().leftJustified(2, ' '), m_dE->value());
}

void DemoWindow::measureDensity()
{
    const QString channel = m_channel->currentText();
    // Only the one-letter entries C, M, Y and K are sent as their letter; "none" has four
    // characters and sends 0.
    m_simulator->sendDensity(m_C->value(), m_M->value(), m_Y->value(), m_K->value(),
                             channel.size() == 1 ? channel.at(0).toLatin1() : 0);
}

void DemoWindow::choosePatch(int index)
{
    // The index comes from the combo box, which was filled from sampleColours in the same order,
    // so it lies inside the list.
    const SampleColour &c = sampleColours().at(index);
    m_patch->setCurrentIndex(index);
    m_L->setValue(c.L);
    m_a->setValue(c.a);
    m_b->setValue(c.b);
}

void DemoWindow::sendPatchReadings()
{
    m_simulator->sendPatchReadings({m_L->value(), m_a->value(), m_b->value()});
    m_status->setText("Sent the patch's raw readings");
}

void DemoWindow::samplePatch()
{
    m_simulator->sendSample({m_L->value(), m_a->value(), m_b->value()},
                            m_reference->text().toLatin1().leftJustified(2, ' '));
    m_status->setText("Sent the patch's measurement");
}

bool DemoWindow::measureSeries()
{
    const QList<DemoReading> series =
        demoSeries(*m_simulator, SeriesLength, QRandomGenerator::global()->generate());
    if (series.isEmpty()) {
        m_status->setText("Book A is empty: choose a job in the measurement log first.");
        return false;
    }
    // Removing the previous handler means a series started while another runs replaces it instead
    // of both sending on each tick.
    m_series->disconnect();
    int sent = 0;
    // The list and counter are captured by value and the lambda is mutable, so the count survives
    // across ticks. The timer stops at the last reading, so series[sent++] never passes the end.
    connect(m_series, &QTimer::timeout, this, [this, series, sent]() mutable {
        const DemoReading &r = series[sent++];
        m_simulator->sendMeasurement(r.C, r.M, r.Y, r.K, r.L, r.a, r.b, r.ref, r.dE);
        m_status->setText(QString("Sent %1 of %2 readings").arg(sent).arg(series.size()));
        if (sent == series.size())
            m_series->stop();
    });
    m_series->start();
    return true;
}

bool DemoWindow::measureLibraryColour()
{
    Table *colours = FrmColorDB->COLORLIBTAB;
    // An inactive or empty table gives a message and false, and nothing is sent.
    if (!colours->isActive() || colours->recordCount() == 0) {
        m_status->setText("The colour library is empty: measure the values above instead.");
        return false;
    }
    // bounded(n) gives a row from 0 to n-1.
    const int row = int(QRandomGenerator::global()->bounded(colours->recordCount()));
    const auto value = [&](const char *field) {
        return colours->value(row, colours->fieldIndex(field)).toDouble();
    };
    // The row's L, a, b, C, M, Y and K go into the boxes, so measure sends exactly what the boxes
    // show; QDoubleSpinBox clamps values outside a box's range.
    for (auto [box, field] : {std::pair{m_L, "L"},
                              {m_a, "a"},
                              {m_b, "b"},
                              {m_C, "C"},
                              {m_M, "M"},
                              {m_Y, "Y"},
                              {m_K, "K"}})
        box->setValue(value(field));
    m_status->setText("Measured " + colours->text(row, colours->fieldIndex("Name")));
    measure();
    return true;
}

bool UseDemoFolder()
{
    const QString folder = demoFolder();
    QString error;
    // The program directory is overridden only after the folder has been made, so a failure leaves
    // the real folder in use.
    if (!makeDemoFolder(kzr::core::programDirectory(), folder, &error)) {
        QMessageBox::critical(nullptr, "KALMIRZR Connect",
                              "The demo folder " + QDir::toNativeSeparators(folder) +
                                  " could not be made: " + error);
        return false;
    }
    kzr::core::setProgramDirectoryOverride(folder);
    return true;
}

void loadDemoBooks(zrsim::Simulator &simulator)
{
    QList<zrsim::Reference> process, spot;
    // The colours fill book 0 until it holds ProcessColourCount of them, and the rest go to book
    // 1; the ternary picks the list from its current size.
    for (const SampleColour &c : sampleColours())
        (process.size() < ProcessColourCount ? process : spot)
            .append(zrsim::Reference::filled(c.name, c.descr, c.L, c.a, c.b, c.dE, c.C, c.M, c.Y,
                                             c.K, c.dTol));
    simulator.loadBook(0, process);
    simulator.loadBook(1, spot);
}

bool StartDemo()
{
    // Parented to the application, so the simulator lives until the program ends.
    auto *simulator = new zrsim::Simulator(qApp);
    if (!simulator->isOpen()) {
        // Without its pty the override would be empty and port 1 a real device again.
        QMessageBox::critical(nullptr, "KALMIRZR Connect",
                              "The simulated instrument could not be started: no "
                              "pseudo-terminal is available.");
        return false;
    }
    loadDemoBooks(*simulator);
    // Only the simulated instrument is offered, so REFRESH cannot pick a real port instead.
    SerialLink::setPortOverride(1, simulator->devicePath());
    // Ports 2 to 8 point at paths that do not exist, so none of them can open a real device.
    for (int n = 2; n <= 8; ++n)
        SerialLink::setPortOverride(n, QString("/nonexistent/kalmirzr-demo-port%1").arg(n));
    // A window of its own, not the main window's: the program's modal windows (the density
    // calibration waiting for readings) block the main window and its children, never this.
    auto *window = new DemoWindow(simulator);
    // Closing the window neither quits the program nor leaves it behind: it is deleted on close.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The window has no parent, so it is deleted with the main window. With the window as the
    // connection's context, a window already closed and deleted drops the connection instead of
    // being deleted twice.
    QObject::connect(FrmColorDB->parentWidget(), &QObject::destroyed, window,
                     [window] { delete window; });
    window->show();
    return true;
}
