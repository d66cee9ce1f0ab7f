#!/usr/bin/env bash
# The real program under a real X server and an X11 session manager, when the user logs out while a
# translation is not saved: the warning and the exit question come while the manager lets the program ask
# the user, so that the end of the session can still be cancelled. In the row "cancel" Abbrechen at the
# exit question cancels the session's end, the program goes on, and closing it later asks again; in the
# row "confirm" the user confirms both, and the program reports itself saved and ends when the manager
# tells it to, without asking again. Checks the questions by their captions and by the texts a screen
# reader reads, and the manager's transcript of what the program answered.
# Usage: session.sh path/to/mensurio path/to/session-manager cancel|confirm
set -euo pipefail

program=$(realpath "$1")
session_manager=$(realpath "$2")
row=$3
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/e2e/preamble.sh
source "$here/preamble.sh"
pid="" bus=""
failure_details() { sed 's/^/session manager: /' "$work/manager.log" >&2 2>/dev/null || true; }
start_display
start_session_bus
# shellcheck source=tests/e2e/accessible.sh
source "$here/accessible.sh"

mkfifo commands
"$session_manager" <commands >manager.log &
exec 3>commands
wait_until grep -q '^SESSION_MANAGER=' manager.log || true
address=$(grep -m 1 '^SESSION_MANAGER=' manager.log) || fail "the session manager gave no address"
export "${address?}"

# What the program told the manager so far, one answer a line.
answers() { grep -v '^SESSION_MANAGER=' manager.log || true; }
manager_got() { [[ $'\n'"$(answers)"$'\n' == *$'\n'"$1"$'\n'* ]]; }
wait_for_answer() { wait_until manager_got "$1" || fail "the session manager never got: $1"; }
# A message box with no caption and the text given, as the window manager and a screen reader get it.
expect_message() {
    wait_for_dialog "$1"
    expect_caption "$dialog" "" "$1"
    [[ "$(accessible)" == *"$2"* ]] || fail "$1 does not read \"$2\""
}
# A question at the session's end comes while the program still holds the interaction the manager
# granted.
expect_question() {
    expect_message "$1 at the session's end" "$2"
    [[ "$(answers | tail -n 1)" == interact-granted ]] ||
        fail "$1 came after the program had given back the session manager's interaction"
}

LC_ALL=de_DE.UTF-8 "$program" &
pid=$!
window=$(wait_for_window mensurio 60) || fail "no window"
wait_for_answer registered
xdotool windowfocus --sync "$window"
wait_until painted "$window" || fail "the window was never painted"

translate_men_shoes_eu_42_to_us
echo shutdown >&3
expect_question "message 2" "Ihre Übersetzung wurde noch nicht gespeichert!"
key Return
wait_until_closed "$dialog"
expect_question "message 5" "Soll das Programm wirklich beendet werden? "

case "$row" in
cancel)
    key Escape
    wait_until_closed "$dialog"
    wait_for_answer "save-yourself-done failure"
    expected="registered;interact-request;interact-granted;interact-done cancel;shutdown-cancelled;"
    expected+="save-yourself-done failure;"
    [[ "$(answers | tr '\n' ';')" == "$expected" ]] ||
        fail "the session manager's transcript is not that of a cancelled shutdown"
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "the program ended though the user cancelled the session's end"

    # The cancelled end leaves nothing behind: closing the window asks both questions again.
    click 262 499
    expect_message "message 2 when the window closes" "Ihre Übersetzung wurde noch nicht gespeichert!"
    key Return
    wait_until_closed "$dialog"
    expect_message "message 5 when the window closes" "Soll das Programm wirklich beendet werden? "
    key Return
    wait_until_closed "$dialog"
    ;;
confirm)
    key Return
    wait_until_closed "$dialog"
    wait_for_answer closed
    expected="registered;interact-request;interact-granted;interact-done continue;save-yourself-done success;"
    expected+="die;closed;"
    [[ "$(answers | tr '\n' ';')" == "$expected" ]] ||
        fail "the session manager's transcript is not that of a shutdown the user confirmed"
    ;;
*)
    fail "no row $row"
    ;;
esac

# The program ends on its own, without a further question.
# Ended, or fails the row once the program shows a window besides its main window.
ended_without_asking() {
    [[ -z "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$window" || true)" ]] ||
        fail "the program asked again"
    ended "$pid"
}
wait_until ended_without_asking || fail "the program did not end"
wait "$pid" || fail "the program ended with an error"
echo "1 passed, 0 failed"
