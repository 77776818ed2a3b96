#!/usr/bin/python3
# A Qt WebEngine page with one focused textarea, for the end-to-end typing tests. The window's title is "field:"
# and the textarea's text; the page's key, paste and input events are logged on standard error.
import sys

from PyQt6.QtCore import QUrl
from PyQt6.QtWebEngineCore import QWebEnginePage
from PyQt6.QtWebEngineWidgets import QWebEngineView
from PyQt6.QtWidgets import QApplication

PAGE = """<!doctype html><title>field:</title><textarea autofocus rows=10 cols=60></textarea><script>
const field = document.querySelector('textarea');
const log = (type, what) => console.log(performance.now().toFixed(1) + ' ' + type + ' ' + what);
for (const type of ['keydown', 'keyup'])
    field.addEventListener(type, e => log(type, e.key + (e.shiftKey ? ' shift' : '') + (e.repeat ? ' repeat' : '')));
field.addEventListener('paste', e => log('paste', JSON.stringify(e.clipboardData.getData('text/plain'))));
field.addEventListener('input', e => { log('input', e.inputType); document.title = 'field:' + field.value; });
</script>"""


class LoggingPage(QWebEnginePage):
    def javaScriptConsoleMessage(self, level, message, line, source):
        print(message, file=sys.stderr, flush=True)


app = QApplication(sys.argv)
view = QWebEngineView()
view.setPage(LoggingPage(view))
view.titleChanged.connect(view.setWindowTitle)
view.setHtml(PAGE, QUrl("file:///"))
view.resize(640, 320)
view.show()
sys.exit(app.exec())
