#include "app/Demo.h"

#include "app/DemoFolder.h"
#include "core/Home.h"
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
#include <QVBoxLayout>

using namespace kzr::device;
using namespace kzr::data;

namespace {

QDoubleSpinBox *valueBox(double min, double max, int decimals, double value)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(min, max);
    box->setDecimals(decimals);
    box->setSingleStep(decimals == 3 ? 0.01 : 0.5);
    box->setValue(value);
    return box;
}

} // namespace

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
    m_reference = new QLineEdit("A0");
    m_reference->setMaxLength(2);
    m_channel = new QComboBox;
    m_channel->addItems({"none", "C", "M", "Y", "K"});
    m_status = new QLabel(QString("Instrument on %1").arg(simulator->devicePath()));

    auto *form = new QFormLayout;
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
    connect(measureButton, &QPushButton::clicked, this, &DemoWindow::measure);
    connect(libraryButton, &QPushButton::clicked, this, &DemoWindow::measureLibraryColour);
    connect(densityButton, &QPushButton::clicked, this, &DemoWindow::measureDensity);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {measureButton, libraryButton, densityButton})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
}

void DemoWindow::measure()
{
    m_simulator->sendMeasurement(
        m_C->value(), m_M->value(), m_Y->value(), m_K->value(), m_L->value(), m_a->value(),
        m_b->value(), m_reference->text().toLatin1().leftJustified(2, ' '), m_dE->value());
}

void DemoWindow::measureDensity()
{
    const QString channel = m_channel->currentText();
    m_simulator->sendDensity(m_C->value(), m_M->value(), m_Y->value(), m_K->value(),
                             channel.size() == 1 ? channel.at(0).toLatin1() : 0);
}

bool DemoWindow::measureLibraryColour()
{
    Table *colours = FrmColorDB->COLORLIBTAB;
    if (!colours->isActive() || colours->recordCount() == 0) {
        m_status->setText("The colour library is empty: measure the values above instead.");
        return false;
    }
    const int row = int(QRandomGenerator::global()->bounded(colours->recordCount()));
    const auto value = [&](const char *field) {
        return colours->value(row, colours->fieldIndex(field)).toDouble();
    };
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
    for (const SampleColour &c : sampleColours())
        (process.size() < ProcessColourCount ? process : spot)
            .append(zrsim::Reference::filled(c.name, c.descr, c.L, c.a, c.b, c.dE, c.C, c.M, c.Y,
                                             c.K, c.dTol));
    simulator.loadBook(0, process);
    simulator.loadBook(1, spot);
}

bool StartDemo()
{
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
    for (int n = 2; n <= 8; ++n)
        SerialLink::setPortOverride(n, QString("/nonexistent/kalmirzr-demo-port%1").arg(n));
    auto *window = new DemoWindow(simulator, FrmColorDB->parentWidget());
    window->show();
    return true;
}
