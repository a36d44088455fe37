#!/usr/bin/env python3
"""Plays the system browser for the start-up benchmark ($BROWSER is honoured by xdg-open).

On the local server's login form it submits the account given in VELMIO_BENCH_EMAIL (password
VELMIO_BENCH_PASSWORD); the end-of-session page it simply follows. The redirect to the
program's own scheme is handed to `velmio URL`, as a desktop would do, which passes it on to
the waiting program or velmio-cli.
"""
import html
import os
import re
import subprocess
import sys
import urllib.error
import urllib.parse
import urllib.request


class NoRedirects(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


OPENER = urllib.request.build_opener(NoRedirects)


def fetch(url, data=None):
    """Returns (status, location, body) without following redirects."""
    request = urllib.request.Request(url, data=data)
    try:
        with OPENER.open(request, timeout=15) as answer:
            return answer.status, answer.headers.get("Location"), answer.read().decode()
    except urllib.error.HTTPError as answer:
        return answer.code, answer.headers.get("Location"), answer.read().decode(errors="replace")


def submit_login_form(url, page):
    fields = dict(
        (name, html.unescape(value))
        for name, value in re.findall(r'<input type="hidden" name="([^"]+)" value="([^"]*)">', page)
    )
    fields["email"] = os.environ.get("VELMIO_BENCH_EMAIL", "bob@velmio.test")
    fields["password"] = os.environ.get("VELMIO_BENCH_PASSWORD", "velmio-demo")
    action = urllib.parse.urljoin(url, "/oauth/authorize")
    return fetch(action, urllib.parse.urlencode(fields).encode())


def main():
    url = sys.argv[1]
    status, location, body = fetch(url)
    if status == 200 and "<form" in body:
        status, location, body = submit_login_form(url, body)
    if status != 302 or not location:
        sys.exit(f"headless browser: expected a redirect from {url}, got HTTP {status}")
    subprocess.run([os.environ["VELMIO_BENCH_PROGRAM"], location], check=True, timeout=30)


if __name__ == "__main__":
    main()
