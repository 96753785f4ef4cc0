"""Style sheets and theme constants of the Varnex themes.

Both themes are written from one template, so their sheets always have the same
selectors and differ only in the values of their palette.
"""

import os

COLOURS = {
    "Dark": {
        "window": "rgb(102, 102, 102)", "text": "rgb(202, 202, 202)", "border": "rgb(76, 76, 76)",
        "title_top": "rgb(72, 72, 72)", "title_bottom": "rgb(54, 54, 54)", "title_text": "rgb(141, 141, 141)",
        "select": "rgb(78, 132, 196)", "select_text": "rgb(255, 255, 255)",
        "tb_content_border": "rgb(62, 62, 62)", "tb_content_bg": "rgb(92, 92, 92)", "tb_separator": "rgb(51, 51, 51)",
        "button_top": "rgb(96, 96, 96)", "button_bottom": "rgb(80, 80, 80)", "button_border": "rgb(58, 58, 58)",
        "button_hover": "rgb(112, 112, 112)", "button_pressed": "rgb(70, 70, 70)",
        "field": "rgb(82, 82, 82)", "field_border": "rgb(62, 62, 62)", "disabled_text": "rgb(140, 140, 140)",
        "popup_bg": "rgba(83, 83, 83, 230)", "popup_border": "rgba(202, 202, 202, 230)",
        "message_text": "rgb(255, 255, 255)", "scroll_bg": "rgb(84, 84, 84)", "scroll_handle": "rgb(130, 130, 130)",
        "menu_bg": "rgb(72, 72, 72)", "tooltip_bg": "rgb(60, 60, 60)", "link": "rgb(120, 170, 230)",
        "mdi_bg": "rgb(62, 62, 62)", "dock_title_bg": "transparent", "tab_bg": "rgb(84, 84, 84)",
    },
    "Light": {
        "window": "rgb(211, 211, 211)", "text": "rgb(0, 0, 0)", "border": "rgb(174, 174, 174)",
        "title_top": "rgb(230, 230, 230)", "title_bottom": "rgb(179, 179, 179)", "title_text": "black",
        "select": "rgb(92, 163, 215)", "select_text": "rgb(255, 255, 255)",
        "tb_content_border": "rgb(179, 179, 179)", "tb_content_bg": "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgb(230, 230, 230), stop: 1 rgb(189, 189, 189))",
        "tb_separator": "rgb(179, 179, 179)",
        "button_top": "rgb(236, 236, 236)", "button_bottom": "rgb(200, 200, 200)", "button_border": "rgb(160, 160, 160)",
        "button_hover": "rgb(245, 245, 245)", "button_pressed": "rgb(185, 185, 185)",
        "field": "rgb(245, 245, 245)", "field_border": "rgb(160, 160, 160)", "disabled_text": "rgb(130, 130, 130)",
        "popup_bg": "rgba(230, 230, 230, 200)", "popup_border": "white",
        "message_text": "black", "scroll_bg": "rgb(196, 196, 196)", "scroll_handle": "rgb(150, 150, 150)",
        "menu_bg": "rgb(228, 228, 228)", "tooltip_bg": "rgb(245, 245, 245)", "link": "rgb(30, 90, 170)",
        "mdi_bg": "rgb(190, 190, 190)", "dock_title_bg": "rgb(200, 200, 200)", "tab_bg": "rgb(196, 196, 196)",
    },
}

PIXEL_QSS = """/* Varnex {theme} theme: the application style sheet. */

QWidget {{
    background: {window};
    color: {text};
    selection-background-color: {select};
    selection-color: {select_text};
}}

QWidget:disabled {{
    color: {disabled_text};
}}

/* Windows of the widget kit */
KLWidget .QWidget#KLWIDGETCONTENT, KLDialog .QWidget#KLDIALOGCONTENT {{
    background: {window};
    border: none;
}}

KLWidget .QWidget#KLWIDGETMAINCONTENT {{
    border-left: 3px solid {border};
    border-right: 3px solid {border};
    border-bottom: 3px solid {border};
    border-bottom-left-radius: 3px;
    border-bottom-right-radius: 3px;
}}

KLTitleBar {{
    min-height: 35px;
}}

KLTitleBar .QWidget#TITLECONTENT {{
    background: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0, stop: 0 {title_bottom}, stop: 1 {title_top});
}}

KLTitleBar QLabel {{
    background: transparent;
    font-weight: bold;
    font-size: 13px;
    color: {title_text};
}}

KLTitleBar QToolButton {{
    background: transparent;
    border: none;
    min-height: 16px;
    font-size: 11px;
}}

QToolButton#CLOSEBUTTON, QToolButton#MINIMIZEBUTTON, QToolButton#MAXIMIZEBUTTON, QToolButton#RESTOREBUTTON {{
    min-width: 16px;
    max-width: 16px;
    min-height: 16px;
    max-height: 16px;
    background: transparent;
    border: none;
}}

QToolButton#CLOSEBUTTON {{ image: url(theme:titlebarclose.png); }}
QToolButton#CLOSEBUTTON:hover {{ image: url(theme:titlebarclose_hover.png); }}
QToolButton#CLOSEBUTTON:pressed {{ image: url(theme:titlebarclose_pressed.png); }}
QToolButton#MINIMIZEBUTTON {{ image: url(theme:titlebarminimize.png); }}
QToolButton#MINIMIZEBUTTON:hover {{ image: url(theme:titlebarminimize_hover.png); }}
QToolButton#MINIMIZEBUTTON:pressed {{ image: url(theme:titlebarminimize_pressed.png); }}
QToolButton#MAXIMIZEBUTTON {{ image: url(theme:titlebarmaximize.png); }}
QToolButton#MAXIMIZEBUTTON:hover {{ image: url(theme:titlebarmaximize_hover.png); }}
QToolButton#MAXIMIZEBUTTON:pressed {{ image: url(theme:titlebarmaximize_pressed.png); }}
QToolButton#RESTOREBUTTON {{ image: url(theme:titlebarrestore.png); }}
QToolButton#RESTOREBUTTON:hover {{ image: url(theme:titlebarrestore_hover.png); }}
QToolButton#RESTOREBUTTON:pressed {{ image: url(theme:titlebarrestore_pressed.png); }}

KLDockWidget KLTitleBar {{
    min-height: 23px;
}}

KLDockWidget KLTitleBar QLabel {{
    font-size: 12px;
    font-weight: normal;
}}

KLDockWidget .QWidget#KLDOCKWIDGETCONTENT {{
    background: {window};
    border: none;
}}

KLToolBar {{
    border: none;
    spacing: 0px;
    padding: 0px;
    margin: 0px;
    icon-size: 20px;
    background: transparent;
}}

KLToolBar::handle {{
    image: url(theme:toolbar_handler.png);
}}

KLToolBar QToolButton {{
    min-height: 24px;
    max-height: 24px;
    icon-size: 16px;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 {button_top}, stop: 1 {button_bottom});
}}

KLToolBar QToolButton:checked {{
    border: 3px solid {select};
}}

KLToolBar .QWidget#KLTOOLBARCONTENT {{
    min-width: 16px;
    min-height: 16px;
    border: 1px solid {tb_content_border};
    background: {tb_content_bg};
}}

KLToolBar .QWidget#KLTOOLBARSEPARATOR {{
    min-height: 0px;
    background: {tb_separator};
}}

KLPopupInfo .QWidget#KLWIDGETCONTENT {{
    background: {popup_bg};
    border: 1px solid {popup_border};
    border-radius: 0px;
}}

KLPopupInfo .QWidget#KLWIDGETMAINCONTENT {{
    background: transparent;
    border: none;
}}

QTextBrowser#KLMESSBOXTEXTLABEL {{
    background: transparent;
    border: none;
    color: {message_text};
}}

KLFooterBar .QWidget#KLFOOTERBARCONTENT {{
    background: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0, stop: 0 {title_bottom}, stop: 1 {title_top});
    border: none;
}}

KLMdiAreaWidget {{
    background: {mdi_bg};
}}

KLLinkLabel {{
    color: {link};
    background: transparent;
}}

/* Standard widgets */
QPushButton {{
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 {button_top}, stop: 1 {button_bottom});
    border: 1px solid {button_border};
    border-radius: 3px;
    padding: 4px 12px;
    color: {text};
}}

QPushButton:hover {{
    background: {button_hover};
}}

QPushButton:pressed {{
    background: {button_pressed};
}}

QPushButton:default {{
    border: 1px solid {select};
}}

QToolButton {{
    background: transparent;
    border: none;
}}

QToolButton::menu-indicator {{
    image: url(theme:toolbutton_arrow.png);
}}

QToolButton::menu-button {{
    image: url(theme:toolbardownarrow.png);
}}

/* The theme choice of the preferences: the chosen theme stands out. */
QWidget#Appearance QToolButton {{
    border: 1px solid {button_border};
    border-radius: 2px;
}}

QWidget#Appearance QToolButton:checked {{
    background: {select};
    color: {select_text};
}}

QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox {{
    background: {field};
    border: 1px solid {field_border};
    border-radius: 2px;
    color: {text};
}}

QAbstractSpinBox::up-button {{
    subcontrol-origin: border;
    subcontrol-position: top right;
    width: 14px;
    border: none;
}}

QAbstractSpinBox::down-button {{
    subcontrol-origin: border;
    subcontrol-position: bottom right;
    width: 14px;
    border: none;
}}

QAbstractSpinBox::up-arrow {{ image: url(theme:spinbox_up.png); }}
QAbstractSpinBox::up-arrow:hover {{ image: url(theme:spinbox_up_hover.png); }}
QAbstractSpinBox::up-arrow:disabled {{ image: url(theme:spinbox_up_disable.png); }}
QAbstractSpinBox::down-arrow {{ image: url(theme:spinbox_down.png); }}
QAbstractSpinBox::down-arrow:hover {{ image: url(theme:spinbox_down_hover.png); }}
QAbstractSpinBox::down-arrow:disabled {{ image: url(theme:spinbox_down_disable.png); }}

QComboBox {{
    background: {field};
    border: 1px solid {field_border};
    border-radius: 2px;
    padding: 1px 6px;
}}

QComboBox::drop-down {{
    border: none;
    width: 16px;
}}

QComboBox::down-arrow {{ image: url(theme:combo_arrow_small.png); }}
QComboBox::down-arrow:on {{ image: url(theme:combo_arrow_small_up.png); }}
QComboBox::down-arrow:disabled {{ image: url(theme:combo_arrow_small_disable.png); }}

QComboBox QAbstractItemView {{
    background: {menu_bg};
    border: 1px solid {field_border};
    selection-background-color: {select};
}}

QCheckBox::indicator, QRadioButton::indicator {{
    width: 16px;
    height: 16px;
}}

QCheckBox::indicator:unchecked {{ image: url(theme:checkbox_off.png); }}
QCheckBox::indicator:unchecked:pressed {{ image: url(theme:checkbox_off_down.png); }}
QCheckBox::indicator:unchecked:disabled {{ image: url(theme:checkbox_off_disable.png); }}
QCheckBox::indicator:checked {{ image: url(theme:checkbox_on.png); }}
QCheckBox::indicator:checked:pressed {{ image: url(theme:checkbox_on_down.png); }}
QCheckBox::indicator:checked:disabled {{ image: url(theme:checkbox_on_disable.png); }}
QRadioButton::indicator:unchecked {{ image: url(theme:radio_off.png); }}
QRadioButton::indicator:unchecked:pressed {{ image: url(theme:radio_off_down.png); }}
QRadioButton::indicator:unchecked:disabled {{ image: url(theme:radio_off_disable.png); }}
QRadioButton::indicator:checked {{ image: url(theme:radio_on.png); }}
QRadioButton::indicator:checked:pressed {{ image: url(theme:radio_on_down.png); }}
QRadioButton::indicator:checked:disabled {{ image: url(theme:radio_on_disable.png); }}

QSlider::groove:horizontal {{
    height: 4px;
    background: {scroll_bg};
    border-radius: 2px;
}}

QSlider::groove:vertical {{
    width: 4px;
    background: {scroll_bg};
    border-radius: 2px;
}}

QSlider::handle {{
    image: url(theme:slider_handle.png);
    width: 16px;
    height: 16px;
    margin: -6px;
}}

QSlider::handle:hover {{ image: url(theme:slider_handle_active.png); }}
QSlider::handle:pressed {{ image: url(theme:slider_handle_down.png); }}
QSlider::handle:disabled {{ image: url(theme:slider_handle_disabled.png); }}

QScrollBar:vertical {{
    background: {scroll_bg};
    width: 12px;
    margin: 12px 0px 12px 0px;
}}

QScrollBar:horizontal {{
    background: {scroll_bg};
    height: 12px;
    margin: 0px 12px 0px 12px;
}}

QScrollBar::handle {{
    background: {scroll_handle};
    border-radius: 3px;
    min-height: 20px;
    min-width: 20px;
}}

QScrollBar::add-line:vertical {{ subcontrol-position: bottom; subcontrol-origin: margin; height: 12px; }}
QScrollBar::sub-line:vertical {{ subcontrol-position: top; subcontrol-origin: margin; height: 12px; }}
QScrollBar::add-line:horizontal {{ subcontrol-position: right; subcontrol-origin: margin; width: 12px; }}
QScrollBar::sub-line:horizontal {{ subcontrol-position: left; subcontrol-origin: margin; width: 12px; }}
QScrollBar::add-page, QScrollBar::sub-page {{ background: none; }}

QScrollBar::up-arrow {{ image: url(theme:scrollbar_up.png); }}
QScrollBar::up-arrow:pressed {{ image: url(theme:scrollbar_up_down.png); }}
QScrollBar::up-arrow:disabled {{ image: url(theme:scrollbar_up_disable.png); }}
QScrollBar::down-arrow {{ image: url(theme:scrollbar_down.png); }}
QScrollBar::down-arrow:pressed {{ image: url(theme:scrollbar_down_down.png); }}
QScrollBar::down-arrow:disabled {{ image: url(theme:scrollbar_down_disabled.png); }}
QScrollBar::left-arrow {{ image: url(theme:scrollbar_left.png); }}
QScrollBar::left-arrow:pressed {{ image: url(theme:scrollbar_left_down.png); }}
QScrollBar::left-arrow:disabled {{ image: url(theme:scrollbar_left_disable.png); }}
QScrollBar::right-arrow {{ image: url(theme:scrollbar_right.png); }}
QScrollBar::right-arrow:pressed {{ image: url(theme:scrollbar_right_down.png); }}
QScrollBar::right-arrow:disabled {{ image: url(theme:scrollbar_right_disable.png); }}

QHeaderView::section {{
    background: {tab_bg};
    border: none;
    padding: 2px 4px;
}}

QHeaderView::up-arrow {{ image: url(theme:updownarrow.png); }}

QMenu {{
    background: {menu_bg};
    border: 1px solid {field_border};
}}

QMenu::item:selected {{
    background: {select};
    color: {select_text};
}}

QMenuBar {{
    background: {window};
}}

QToolTip {{
    background: {tooltip_bg};
    color: {text};
    border: 1px solid {field_border};
}}

QTabBar::tab {{
    background: {tab_bg};
    padding: 4px 10px;
}}

QTabBar::tab:selected {{
    background: {window};
}}
"""

# The same in both themes: it takes its colours from the widget palette.
MESSAGEBOX_QSS = """/* Dialog content, text browsers and push buttons. */
KLDialog .QWidget#KLWIDGETCONTENT {
    background: palette(window);
}

QTextBrowser {
    background: transparent;
    border: none;
    color: palette(window-text);
}

QPushButton {
    min-width: 160px;
    min-height: 32px;
    border: 1px solid palette(mid);
    border-radius: 3px;
}
"""

# The theme constants in the order the files list them (the two border colours
# stand before the two border widths). None: the key is not set by the themes.
CONSTANTS = [
    ("PopupItemAreaTopItemColor", "rgb(  0,   0,   0)", "rgb(202, 202, 202)"),
    ("PopupItemAreaSelectedTopItemColor", "rgb(  0,   0,   0)", "rgb(202, 202, 202)"),
    ("PopupItemAreaHoveredTopItemColor", "rgb(  0,   0,   0)", "rgb( 72,  72,  72)"),
    ("PopupItemAreaHoveredSelectedTopItemColor", "rgb(  0,   0,   0)", "rgb( 72,  72,  72)"),
    ("PopupItemAreaBottomItemColor", "rgb(  0,   0,   0)", "rgb(202, 202, 202)"),
    ("PopupItemAreaSelectedBottomItemColor", "rgb(  0,   0,   0)", "rgb(202, 202, 202)"),
    ("PopupItemAreaHoveredBottomItemColor", "rgb(  0,   0,   0)", "rgb( 72,  72,  72)"),
    ("PopupItemAreaHoveredSelectedBottomItemColor", "rgb(  0,   0,   0)", "rgb( 72,  72,  72)"),
    ("StyleItemTextColor", "rgb(202, 202, 202)", "rgb(202, 202, 202)"),
    ("StyleSelectedItemTextColor", "rgb(202, 202, 202)", "rgb(202, 202, 202)"),
    ("StyleItemShadowTextColor", "rgb(  0,   0,   0)", "rgb(  0,   0,   0)"),
    ("StyleItemFont", 'Font("", 14, 75)', 'Font("", 14, 75)'),
    ("PopupItemAreaTopItemFont", 'Font("", 12, 75)', 'Font("", 12, 75)'),
    ("PopupItemAreaBottomItemFont", 'Font("", 11, 50)', 'Font("", 11, 50)'),
    ("StyleItemSelectedMargin", 3, 3),
    ("StyleItemBottomTextMargin", 7, 7),
    ("StyledItemShadowTextOffset", "QPoint(2, 2)", "QPoint(2, 2)"),
    ("ImageStylePanelTopSectionHeight", 201, 201),
    ("ImageStylePanelMiddleSectionHeight", 95, 95),
    ("ImageStylePanelWidth", 325, 325),
    ("BatchDocumentMiddleSectionPreviewSectionHeight", 250, 250),
    ("BatchDocumentMiddleSectionStyleListSectionHeight", 95, 95),
    ("BatchDocumentMiddleSectionStyleDetailsSectionHeight", 95, 95),
    ("BatchDocumentMiddleSectionWidth", 250, 250),
    ("LayerSelectionColor", "rgb( 92, 163, 215)", "rgb( 78, 132, 196)"),
    ("LayerTextColor", "rgb(  0,   0,   0)", "rgb(202, 202, 202)"),
    ("LayerSelectionTextColor", "rgb(255, 255, 255)", "rgb(255, 255, 255)"),
    ("LayerBordersColor", "rgb(  0,   0,   0)", "rgb(202, 202, 202)"),
    ("InternalLayerMargins", "Margins(5, 5, 5, 5)", "Margins(5, 5, 5, 5)"),
    ("ChannelSelectionColor", "rgb(255, 255, 255)", "rgb(115, 115, 115)"),
    ("DocumentBorderColor", "rgb(211, 211, 211)", "rgb(102, 102, 102)"),
    ("TitleBarMargins", "Margins(5, 0, 5, 0)", "Margins(5, 0, 5, 0)"),
    ("WidgetBorderMargins", "Margins(3, 0, 3, 3)", "Margins(3, 0, 3, 3)"),
    ("LayerSelectionExternalBorderColor", "rgb(255, 255, 255)", "rgb(255, 255, 255)"),
    ("LayerSelectionMiddleBorderColor", "rgb( 92, 163, 215)", "rgb( 92, 163, 215)"),
    ("LayerSelectionExternalBorderWidth", 2, 2),
    ("LayerSelectionMiddleBorderWidth", 1, 1),
    ("ImageBrowserItemTextColor", "rgb(  0,   0,   0)", "rgb(192, 192, 192)"),
    ("ColorRangeSelectedItemInnerColor", "rgb(255, 255, 255)", "rgb(  0,   0,   0)"),
    ("ColorRangeSelectedItemOuterColor", "rgb(  0,   0,   0)", "rgb(255, 255, 255)"),
    ("ColorRangeSelectedItemInnerWidth", 1, 1),
    ("ColorRangeSelectedItemOuterWidth", 1, 1),
]


def themeconst_text(theme):
    column = 1 if theme == "Light" else 2
    width = max(len(c[0]) for c in CONSTANTS)
    lines = ["[General]"]
    for entry in CONSTANTS:
        value = entry[column]
        if isinstance(value, str):
            # Quoted, so that QSettings reads one string and not a list at the commas.
            value = '"' + value.replace('"', '\\"') + '"'
        lines.append(f"{entry[0].ljust(width)} = {value}")
    return "\n".join(lines) + "\n"


def write_theme_files(folder, theme):
    palette = dict(COLOURS[theme], theme=theme)
    with open(os.path.join(folder, "pixel.qss"), "w", encoding="latin-1") as f:
        f.write(PIXEL_QSS.format(**palette))
    with open(os.path.join(folder, "messageboxstyle.qss"), "w", encoding="latin-1") as f:
        f.write(MESSAGEBOX_QSS)
    with open(os.path.join(folder, "themeconst.ini"), "w", encoding="latin-1") as f:
        f.write(themeconst_text(theme))
