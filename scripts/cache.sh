# Sourced by the scripts that keep something between runs outside the clone (Windows' Qt, the Wine prefix,
# the Debian roots): sets cache_root to /var/cache/mensurio for root, else $XDG_CACHE_HOME/mensurio (or
# ~/.cache/mensurio); MENSURIO_CACHE names another. POSIX, since wine.sh is.
# shellcheck shell=sh
if [ "$(id -u)" = 0 ]; then
    cache_root=${MENSURIO_CACHE:-/var/cache/mensurio}
else
    cache_root=${MENSURIO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mensurio}
fi
