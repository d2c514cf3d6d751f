#!/usr/bin/env bash
# The windows and the program entry must build on Windows with Qt alone: no file under src/windows
# or src/app may include a header of POSIX or of its system calls.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly kPosixHeaders='(unistd|fcntl|termios|poll|pthread|dirent|dlfcn|pwd|grp|glob|langinfo|syslog|netdb|pty|crypt|strings|libgen|semaphore|spawn|wordexp|sys/[a-z_/]+|netinet/[a-z_]+|arpa/[a-z_]+)\.h'

if found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<${kPosixHeaders}>" src/windows src/app); then
  echo "POSIX headers in the Qt windows or the program entry:" >&2
  echo "$found" >&2
  exit 1
fi
echo "src/windows and src/app include no POSIX header"
