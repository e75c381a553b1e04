/*
 * Gives the display texts of tolerances, formulas, verdicts, places and statistics; translated
 * strings come from the language table as offsets from its TOLERANCE entry.
 */
#include "service/JudgementTexts.h"

#include "core/Language.h"

#include <QLocale>

namespace kzr::service {

namespace {

QString entry(int n)
{
    // Entry n counts from the TOLERANCE entry's index, so the enum values serve as offsets into
    // that table.
    return GetLanguageString(IndexOf(QStringLiteral("TOLERANCE")) + n);
}

} // namespace

QString toleranceText(ToleranceText e)
{
    return entry(int(e));
}

QString metricName(DeltaEMetric metric)
{
    // Entries 1 to 4 in the order of the formulas.
    return entry(int(metric) + 1);
}

QString verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return toleranceText(ToleranceText::Pass);
    case Verdict::Fail:
        return toleranceText(ToleranceText::Fail);
    case Verdict::NoReference:
        break;
    }
    return {};
}

QString placeName(int place)
{
    // Place 3 is shown as A3.
    return QStringLiteral("A%1").arg(place);
}

QStringList statisticsTexts(const DeltaEStatistics &s)
{
    const QLocale locale;
    const auto number = [&](double value) { return locale.toString(value, 'f', 2); };
    // The count as a plain integer, the differences with two decimals, and the pass rate as a
    // percent with one, all in the user's locale. Seven passed of eight gives 87.5 %.
    return {QString::number(s.count),
            number(s.mean),
            number(s.sd),
            number(s.max),
            number(s.p95),
            locale.toString(s.passRate() * 100, 'f', 1) + QStringLiteral(" %")};
}

} // namespace kzr::service
