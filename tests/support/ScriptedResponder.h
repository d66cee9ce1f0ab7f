#pragma once

#include "toolkit/controls/DialogResponder.h"

#include <QList>
#include <QString>

#include <deque>
#include <variant>

// Answers the window's modal dialogs from a script and records what each one showed. A dialog that the
// script did not expect fails the running test and is answered with Cancel, so no test hangs.
class ScriptedResponder : public toolkit::DialogResponder {
public:
    ScriptedResponder();
    ~ScriptedResponder() override;

    void answerMessage(toolkit::DialogResult result);
    void answerFile(toolkit::DialogResult result, const QString& fileName = {});
    void answerFailure(bool continueWorking);

    QList<toolkit::MessageBoxCall> messages;
    QList<toolkit::FileDialogCall> fileDialogs;
    QList<QString> failures;

    bool scriptDone() const { return answers_.empty(); }

    toolkit::DialogResult answerMessageBox(const toolkit::MessageBoxCall& call) override;
    toolkit::FileDialogAnswer answerFileDialog(const toolkit::FileDialogCall& call) override;
    bool continueAfterFailure(const QString& description) override;

private:
    struct Failure {
        bool continueWorking;
    };
    std::deque<std::variant<toolkit::DialogResult, toolkit::FileDialogAnswer, Failure>> answers_;
};
