#!/bin/sh
# Run where the build holds no instara.exe: a skip (77) while the mingw-w64
# cross compiler is missing, a failure once it is installed, since the
# installer's tests would then be missing from the suite without a word.
for tool in x86_64-w64-mingw32-g++ x86_64-w64-mingw32-windres; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed, so instara.exe is not built (scripts/install-cross installs it)"
    exit 77
  fi
done
echo "FAIL: the mingw-w64 cross compiler is installed, but this build was configured without it:"
echo "instara.exe and its tests under wine are missing. Configure again (cmake -S . -B build) and build."
exit 1
