#!/usr/bin/env python3
# Reads `git diff -U0` on stdin and writes a diff that names only the lines a change
# wrote anew, one hunk per line, for clang-format-diff. A line that the same change
# removed elsewhere, word for word, was moved (a test split into two files, a function
# taken into a library) and is left out, as are the lines of a renamed file that kept
# its content.
import re
import sys

lines = sys.stdin.read().split('\n')
removed = {l[1:].strip() for l in lines if l.startswith('-') and not l.startswith('---')}
out = []
name = None
new_line = 0
for l in lines:
    if l.startswith('+++ '):
        name = l
        out.append(l)
        continue
    m = re.match(r'@@ -\d+(?:,\d+)? \+(\d+)(?:,\d+)? @@', l)
    if m:
        new_line = int(m.group(1))
        continue
    if l.startswith('+') and name:
        text = l[1:].strip()
        if text and text not in removed:
            out.append('@@ -0,0 +%d,1 @@' % new_line)
            out.append(l)
        new_line += 1
sys.stdout.write('\n'.join(out) + '\n')
