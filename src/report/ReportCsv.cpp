#include "report/ReportCsv.h"

#include "settings/Cp932.h"

#include <QStringList>

ReportCsv::ReportCsv(const ReportData& data)
{
    line({QStringLiteral("ユーザー名"), data.user});
    line({QStringLiteral("総打数"), data.tables[0].totalHits.trimmed()});
    line({QStringLiteral("総使用数"), data.tables[0].totalUses.trimmed()});
    for (const ScoreTable& table : data.tables) {
        line({});
        line({table.caption});
        line({QStringLiteral("コース"), QStringLiteral("ヒット"), QStringLiteral("ミス"),
              QStringLiteral("スコア"), QStringLiteral("更新日"), QStringLiteral("更新時刻")});
        for (const ScoreRow& row : table.rows) {
            if (row.name.isEmpty())
                continue;
            line({row.name, row.hits.trimmed(), row.misses.trimmed(), row.score.trimmed(), row.date,
                  row.time});
        }
    }
    line({});
    line({QStringLiteral("履歴")});
    line({QStringLiteral("日時"), QStringLiteral("練習"), QStringLiteral("コース"), QStringLiteral("時間"),
          QStringLiteral("終了"), QStringLiteral("秒"), QStringLiteral("ヒット"), QStringLiteral("ミス"),
          QStringLiteral("スコア")});
}

void ReportCsv::addRun(const RunRecord& run)
{
    line({run.startedAt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), ReportFigures::drillName(run.drill),
          ReportFigures::courseName(run.drill, run.course), ReportFigures::timeModeName(run.timeMode),
          run.ending == RunEnding::Exit ? QStringLiteral("EXIT") : QStringLiteral("時間"),
          QString::number(run.seconds), QString::number(run.hits), QString::number(run.misses),
          QString::number(run.score)});
}

QString ReportCsv::field(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

void ReportCsv::line(const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_text += u',';
        m_text += field(fields[i]);
    }
    m_text += QStringLiteral("\r\n");
}

std::optional<QByteArray> ReportCsv::bytes(CsvEncoding encoding) const
{
    if (encoding == CsvEncoding::Cp932)
        return Cp932::encode(m_text);
    return QByteArrayLiteral("\xEF\xBB\xBF") + m_text.toUtf8();
}
