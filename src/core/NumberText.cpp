/*
 * Formats numbers with the default locale and drops a minus sign left by rounding.
 */
#include "core/NumberText.h"

#include <QLocale>

namespace kzr::core {

QString fixedText(double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', decimals);
    // "-0.00": a tiny negative value rounded away.
    const QString minus = locale.negativeSign();
    // For -0.004 with 2 decimals, the text "-0.00" has the rest "0.00", which reads back as zero,
    // so the sign goes.
    if (text.startsWith(minus) && locale.toDouble(text.mid(minus.size())) == 0.0)
        text.remove(0, minus.size());
    return text;
}

} // namespace kzr::core
