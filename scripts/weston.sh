# Sourced by the scripts that show the program on Wayland: start_weston RUNTIME SOCKET LOG [SIZE] starts
# a headless Weston of SIZE, 1024x768 unless given, that serves SOCKET in the runtime folder RUNTIME,
# writing its log to LOG, and returns once the socket is there, or fails after 60 s. weston_pid names it;
# the caller ends it.
# shellcheck shell=bash
start_weston() {
    local runtime=$1 socket=$2 log=$3 size=${4:-1024x768}
    # Weston wants a runtime folder of the user's own that no one else may enter.
    mkdir -p "$runtime"
    chmod 0700 "$runtime"
    XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --use-pixman --socket="$socket" \
        --width="${size%x*}" --height="${size#*x}" --idle-time=0 --log="$log" </dev/null >/dev/null 2>&1 &
    weston_pid=$!
    local deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)) && kill -0 "$weston_pid" 2>/dev/null; do
        [[ -S "$runtime/$socket" ]] && return 0
        sleep 0.1
    done
    cat "$log" >&2 2>/dev/null || true
    return 1
}

# Prints the WAYLAND_DEBUG log LOG with every object written as xdg_toplevel@15: libwayland 1.23 and later
# write xdg_toplevel#15 where earlier ones write xdg_toplevel@15.
wayland_log() {
    sed -E 's/([a-z_]+)#([0-9]+)/\1@\2/g' "$1"
}
