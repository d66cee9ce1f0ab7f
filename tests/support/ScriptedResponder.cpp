#include "support/ScriptedResponder.h"

#include <QTest>

using namespace toolkit;

ScriptedResponder::ScriptedResponder() { setDialogResponder(this); }

// Sets no responder rather than an earlier one, so responders do not nest.
ScriptedResponder::~ScriptedResponder() { setDialogResponder(nullptr); }

void ScriptedResponder::answerMessage(DialogResult result) { answers_.push_back(result); }

void ScriptedResponder::answerFile(DialogResult result, const QString& fileName) {
    answers_.push_back(FileDialogAnswer {result, fileName});
}

void ScriptedResponder::answerFailure(bool continueWorking) { answers_.push_back(Failure {continueWorking}); }

DialogResult ScriptedResponder::answerMessageBox(const MessageBoxCall& call) {
    messages << call;
    // empty() has to be asked first, since front() of an empty deque is undefined.
    if (answers_.empty() || !std::holds_alternative<DialogResult>(answers_.front())) {
        QTest::qFail(qPrintable("unexpected message box: " + call.text), __FILE__, __LINE__);
        return DialogResult::Cancel;
    }
    const DialogResult result = std::get<DialogResult>(answers_.front());
    answers_.pop_front();
    return result;
}

FileDialogAnswer ScriptedResponder::answerFileDialog(const FileDialogCall& call) {
    fileDialogs << call;
    if (answers_.empty() || !std::holds_alternative<FileDialogAnswer>(answers_.front())) {
        QTest::qFail("unexpected file dialog", __FILE__, __LINE__);
        return {DialogResult::Cancel, {}};
    }
    const FileDialogAnswer answer = std::get<FileDialogAnswer>(answers_.front());
    answers_.pop_front();
    return answer;
}

bool ScriptedResponder::continueAfterFailure(const QString& description) {
    failures << description;
    if (answers_.empty() || !std::holds_alternative<Failure>(answers_.front())) {
        QTest::qFail(qPrintable("unexpected failure report: " + description), __FILE__, __LINE__);
        // An unexpected report is answered with going on; qFail() has already recorded the
        // failure.
        return true;
    }
    const bool continueWorking = std::get<Failure>(answers_.front()).continueWorking;
    answers_.pop_front();
    return continueWorking;
}
