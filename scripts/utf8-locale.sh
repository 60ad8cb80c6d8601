# Sourced by the scripts. The tools they run (xdotool, the tests, the panel) read and write UTF-8
# text, so a caller whose locale is not UTF-8 (LANG unset, as in containers, cron and many CI
# runners) gets C.UTF-8, which every Debian system has.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
  export LC_ALL=C.UTF-8
fi
