// The usage statistics reports.
#include "core/statreport.h"

#include <algorithm>

#include "core/counters.h"
#include "core/helpers.h"

namespace kodex {
namespace {

QString widened(const QString& text, int width) { return pad(text, width, 0); }

void appendHeader(QStringList& lines, const QString& title, int startOfCounting, int today) {
    lines << title << QString() << QStringLiteral("(OD) Datum od = ") + shortDate(startOfCounting)
          << QStringLiteral("(DO) Datum do = ") + shortDate(today);
}

}  // namespace

QStringList usageReportLines(const tusagecounters& counters, int startOfCounting, int today) {
    int longest = 0;
    for (int code = 0; code < tusagecounters::kCodes; ++code)
        if (tusagecounters::isListed(code))
            longest = std::max(longest, int(tusagecounters::activityName(code).size()));

    QStringList lines;
    appendHeader(lines, QStringLiteral("Využití funkcí v programu Kodex"), startOfCounting, today);
    lines << QString();
    lines << widened(QStringLiteral("ID"), 6) +
                 widened(QStringLiteral("Název uživatelské aktivity"), longest + 3) +
                 QStringLiteral("Hodnota");
    lines << QString(longest + 21, QLatin1Char('-'));
    for (int code = 0; code < tusagecounters::kCodes; ++code) {
        if (!tusagecounters::isListed(code)) continue;
        lines << widened(QStringLiteral("(%1)").arg(code), 6) +
                     widened(tusagecounters::activityName(code), longest) + QStringLiteral(" = ") +
                     QString::number(counters.counter(code));
    }
    return lines;
}

QStringList actsReportLines(tusagecounters& counters, const tactlabeler& label, int startOfCounting,
                            int today) {
    std::vector<tactcount>& acts = counters.acts();
    std::stable_sort(acts.begin(), acts.end(),
                     [](const tactcount& a, const tactcount& b) { return a.count > b.count; });
    QStringList texts;
    texts.reserve(qsizetype(acts.size()));
    int longest = 16;
    for (const tactcount& act : acts) {
        texts << label(act.id);
        longest = std::max(longest, int(texts.back().size()));
    }

    QStringList lines;
    appendHeader(lines, QStringLiteral("Nejčastěji navštívené předpisy"), startOfCounting, today);
    lines << QString(8, QLatin1Char(' ')) + QString(longest + 3, QLatin1Char(' ')) +
                 QStringLiteral("Počet");
    lines << widened(QStringLiteral("ID"), 8) +
                 widened(QStringLiteral("Název předpisu"), longest + 3) +
                 QStringLiteral("otevření");
    lines << QString(longest + 21, QLatin1Char('-'));
    for (size_t i = 0; i < acts.size(); ++i) {
        lines << widened(QStringLiteral("(%1)").arg(acts[i].id), 8) +
                     widened(texts[qsizetype(i)], longest) + QStringLiteral(" = ") +
                     QString::number(acts[i].count);
    }
    return lines;
}

QString reportText(const QStringList& lines, const QString& lineEnd) {
    QString text;
    for (const QString& line : lines) text += line + lineEnd;
    return text;
}

}  // namespace kodex
