#include "users/Registration.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/BusyCursor.h"
#include "app/MessageBoxes.h"
#include "history/RunLimits.h"
#include "settings/Blanks.h"

#include <QDir>

namespace {

const QString kTitle = QStringLiteral("ユーザー登録");

// Names what stopped the registration: the folder when no file can be made there, else the file
// and its cause (read-only, a pipe, too large, saved as UTF-16, a lock that failed ...).
QString failureText(const FileProblem& problem, const QString& dataDir)
{
    const QString crLf = QStringLiteral("\r\n");
    if (problem.kind == FileProblem::Kind::FolderNotWritable) {
        const QString folder = problem.path.isEmpty() ? dataDir : problem.path;
        return QStringLiteral("登録できませんでした。データを保存するフォルダーに書き込めません。") + crLf +
               QDir::toNativeSeparators(folder) + crLf + QStringLiteral("理由：") + problem.reason();
    }
    return QStringLiteral("登録できませんでした。ファイルに書き込めません。") + crLf + problem.text();
}

} // namespace

Registration::Registration(AppServices& services)
    : m_services(services), m_registry(services.state, services.settings)
{}

RegistrationOutcome Registration::Register(const QString& typedText)
{
    MessageBoxes& boxes = m_services.boxes;
    if (typedText.isEmpty()) {
        boxes.warning(QStringLiteral("入力してください"), kTitle);
        return RegistrationOutcome::StayOpen;
    }
    if (RunLimits::characters(typedText) < 4) {
        boxes.warning(QStringLiteral("４文字以上にしてください"), kTitle);
        return RegistrationOutcome::StayOpen;
    }
    // Only blanks would register a section with an empty name and an empty line in the list,
    // a user nobody can sign in as: treated like an empty box.
    if (Blanks::withoutBlanks(typedText).isEmpty()) {
        boxes.warning(QStringLiteral("入力してください"), kTitle);
        return RegistrationOutcome::StayOpen;
    }
    // Refused before anything is taken: the signed-in user stays as it was.
    const NameValidation validation = UserRegistry::validateNewName(typedText);
    switch (validation.check) {
    case NameCheck::Ok:
        break;
    case NameCheck::NotEncodable:
        // Named, since some of them look just like a character that can be kept (〜 and ～).
        boxes.warning(QStringLiteral("名前に使えない文字が含まれています：「") + validation.character +
                          QStringLiteral("」"),
                      kTitle);
        return RegistrationOutcome::StayOpen;
    case NameCheck::ForbiddenCharacter:
        boxes.warning(QStringLiteral("名前に「]」や制御文字は使えません"), kTitle);
        return RegistrationOutcome::StayOpen;
    }

    // Takes the name as CurrentUser even when the user then declines to register it again.
    const RegistrationCheck check = m_registry.CheckRegistration(typedText);
    if (check.registered &&
        !boxes.askYesNo(
            QStringLiteral("すでに登録されています。このまま継続すると初期化されますが、よろしいですか？"),
            kTitle))
        return RegistrationOutcome::StayOpen;
    FileProblem problem;
    {
        BusyScope busy(m_services.busy);
        problem = m_registry.RegisterCurrentUser();
    }
    // Nothing was kept: the user is told so instead of being signed in as a user who does not exist.
    // The dialog stays open with the name, to try again once the cause is mended.
    if (!problem.ok()) {
        boxes.warning(failureText(problem, m_services.state.DataDir), kTitle);
        return RegistrationOutcome::StayOpen;
    }
    m_services.state.TotalHits = 0;
    m_services.state.TotalUses = 0;
    boxes.information(QStringLiteral("登録終了しました"), kTitle);
    return RegistrationOutcome::Registered;
}
