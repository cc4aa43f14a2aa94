#pragma once

#include <QString>

enum class BoxIcon
{
    None,
    Information,
    Warning,
    Question
};
enum class BoxButtons
{
    Ok,
    YesNo,
    SaveDiscardCancel, // closing with unsaved changes: "保存して閉じる", close without saving, stay
};
enum class BoxAnswer
{
    Ok,
    Yes,
    No,
    Save,
    Discard,
    Cancel,
};

struct MessageBoxRequest
{
    QString text;
    QString title;
    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon = BoxIcon::None;
    BoxAnswer defaultAnswer = BoxAnswer::Ok;
};

// Every modal box of the program goes through here: the real one shows a modal box, tests answer it.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    virtual BoxAnswer show(const MessageBoxRequest& request) = 0;

    // The program's three kinds of box: warnings and notices with OK, result boxes without an icon.
    void warning(const QString& text, const QString& title)
    {
        show({text, title, BoxButtons::Ok, BoxIcon::Warning, BoxAnswer::Ok});
    }
    void information(const QString& text, const QString& title)
    {
        show({text, title, BoxButtons::Ok, BoxIcon::Information, BoxAnswer::Ok});
    }
    void result(const QString& text, const QString& title)
    {
        show({text, title, BoxButtons::Ok, BoxIcon::None, BoxAnswer::Ok});
    }
    // Yes and No with the question icon; No is the default, so Enter answers No.
    bool askYesNo(const QString& text, const QString& title)
    {
        return show({text, title, BoxButtons::YesNo, BoxIcon::Question, BoxAnswer::No}) == BoxAnswer::Yes;
    }
};
