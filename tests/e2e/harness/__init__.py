"""The end-to-end harness, one module per concern (see ../README.md):

- constants: the program's launch token, titles, the test server
- waiting: waits with a deadline, failures, expectations
- desktop: the virtual screen, window manager and accessibility bus
- xinput: keys, typing, clicks and drags, and what the window manager says
- installation: an installation folder and its log database
- accessible: controls read over the accessibility bus
- viewer: the viewer as a running process and its windows
- main_window: the main window's controls as a screen reader finds them
- scenarios: marking and running a file's scenarios

`qirlog_e2e` gathers their names for the scenario files.
"""
