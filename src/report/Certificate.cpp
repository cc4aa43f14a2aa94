/*
 * Words a passed level as the finished lines of a certificate, so that whatever draws the page
 * only has to place them. The level gives the names, and the run that passed it gives the day,
 * speed and accuracy. Nothing is produced without both.
 */
#include "report/Certificate.h"

std::optional<Certificate> Certificate::of(const LevelStanding& standing, const QString& user,
                                           const QString& className, const QString& schoolName)
{
    // Both are dereferenced below, so a standing that lacks either one ends here with no
    // certificate.
    if (!standing.current || !standing.pass)
        return std::nullopt;
    const Levels::Level& level = *standing.current;
    const RunRecord& run = standing.pass->run;
    Certificate certificate;
    certificate.user = user;
    certificate.familyName = Levels::familyName(level.family);
    certificate.level = level.name;
    certificate.date =
        run.startedAt.isValid() ? run.startedAt.toString(QStringLiteral("yyyy年M月d日")) : QString();
    // Position and word practice share one fixed drill name; any other family is named inside the
    // brackets, as in 日本語入力（ローマ字）.
    const QString drill = level.family == Levels::Family::PositionWord
                              ? QStringLiteral("タイピング（ポジション・単語）")
                              : QStringLiteral("日本語入力（%1）").arg(certificate.familyName);
    certificate.statement =
        QStringLiteral("あなたは%1の%2の基準に合格したことをここに認定します。").arg(drill, level.name);
    const Levels::RunFigures figures = Levels::figuresOf(run);
    // The last % is literal, and accuracy keeps one decimal: 98 reads 98.0%.
    certificate.figures = QStringLiteral("課題「%1」１分　速さ %2%3　正確さ %4%")
                              .arg(level.testName)
                              .arg(figures.speed)
                              .arg(Levels::speedUnit(level.family))
                              .arg(figures.accuracy, 0, 'f', 1);
    certificate.className = className;
    certificate.schoolName = schoolName;
    certificate.title = QStringLiteral("認定証 %1 %2 %3").arg(user, certificate.familyName, level.name);
    return certificate;
}
