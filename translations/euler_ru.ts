<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>QFileDialog</name>
    <message>
        <source>Drive</source>
        <translation>Диск</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Папка</translation>
    </message>
    <message>
        <source>Special file</source>
        <translation>Особый файл</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>Файл %1</translation>
    </message>
</context>
<context>
    <name>chart</name>
    <message>
        <source>zoomed · double-click resets</source>
        <translation>увеличено · двойной щелчок возвращает</translation>
    </message>
    <message>
        <source>node</source>
        <translation>узел</translation>
    </message>
    <message>
        <source>&amp;Copy picture</source>
        <translation>&amp;Копировать рисунок</translation>
    </message>
    <message>
        <source>Save picture as &amp;SVG…</source>
        <translation>Сохранить рисунок как &amp;SVG…</translation>
    </message>
    <message>
        <source>Save &amp;data as CSV…</source>
        <translation>Сохранить &amp;данные как CSV…</translation>
    </message>
    <message>
        <source>&amp;Reset zoom</source>
        <translation>Сбросить &amp;масштаб</translation>
    </message>
    <message>
        <source>Save picture as PNG</source>
        <translation>Сохранить рисунок как PNG</translation>
    </message>
    <message>
        <source>PNG image (*.png)</source>
        <translation>Изображение PNG (*.png)</translation>
    </message>
    <message>
        <source>Save picture as SVG</source>
        <translation>Сохранить рисунок как SVG</translation>
    </message>
    <message>
        <source>SVG drawing (*.svg)</source>
        <translation>Рисунок SVG (*.svg)</translation>
    </message>
    <message>
        <source>Save data as CSV</source>
        <translation>Сохранить данные как CSV</translation>
    </message>
    <message>
        <source>CSV table (*.csv)</source>
        <translation>Таблица CSV (*.csv)</translation>
    </message>
    <message>
        <source>%1× (%2 × %3 pixels)…</source>
        <translation>%1× (%2 × %3 пикселей)…</translation>
    </message>
    <message>
        <source>Save picture as &amp;PNG</source>
        <translation>Сохранить рисунок как &amp;PNG</translation>
    </message>
    <message>
        <source>Show &amp;errors</source>
        <translation>Показать &amp;погрешности</translation>
    </message>
    <message>
        <source>&amp;Logarithmic Y axis</source>
        <translation>&amp;Логарифмическая ось Y</translation>
    </message>
    <message>
        <source>&amp;Grid</source>
        <translation>&amp;Сетка</translation>
    </message>
    <message>
        <source>Save picture as PDF</source>
        <translation>Сохранить рисунок как PDF</translation>
    </message>
    <message>
        <source>PDF document (*.pdf)</source>
        <translation>Документ PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>График</translation>
    </message>
    <message>
        <source>Error of the run shown</source>
        <translation>Погрешность показанного расчёта</translation>
    </message>
    <message>
        <source>from %1 to %2</source>
        <translation>от %1 до %2</translation>
    </message>
    <message>
        <source>%1: hidden</source>
        <translation>%1: скрыт</translation>
    </message>
    <message>
        <source>%1: no points</source>
        <translation>%1: нет точек</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n point(s), none drawable</source>
        <translation>
            <numerusform>%1: %n точка, ни одной рисуемой</numerusform>
            <numerusform>%1: %n точки, ни одной рисуемой</numerusform>
            <numerusform>%1: %n точек, ни одной рисуемой</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1: %n point(s), X %2, Y %3</source>
        <translation>
            <numerusform>%1: %n точка, X %2, Y %3</numerusform>
            <numerusform>%1: %n точки, X %2, Y %3</numerusform>
            <numerusform>%1: %n точек, X %2, Y %3</numerusform>
        </translation>
    </message>
    <message>
        <source>Y axis logarithmic</source>
        <translation>ось Y логарифмическая</translation>
    </message>
    <message>
        <source>Zoomed: X %1, Y %2</source>
        <translation>Увеличено: X %1, Y %2</translation>
    </message>
    <message>
        <source>Under the cursor: %1</source>
        <translation>Под курсором: %1</translation>
    </message>
    <message>
        <source>Save picture as PD&amp;F…</source>
        <translation>Сохранить рисунок как PD&amp;F…</translation>
    </message>
    <message>
        <source>Sho&amp;w series</source>
        <translation>Показать &amp;ряды</translation>
    </message>
    <message>
        <source>Values ≤ 0 are not shown</source>
        <translation>Значения ≤ 0 не показаны</translation>
    </message>
    <message>
        <source>X axis logarithmic</source>
        <translation>Ось X логарифмическая</translation>
    </message>
    <message>
        <source>At the node chosen by the keys: %1</source>
        <translation>В узле, выбранном клавишами: %1</translation>
    </message>
    <message>
        <source>h = %1</source>
        <translation>h = %1</translation>
    </message>
    <message>
        <source>max |%1| = %2</source>
        <translation>макс. |%1| = %2</translation>
    </message>
    <message>
        <source>Run shown: %1</source>
        <translation>Показанный расчёт: %1</translation>
    </message>
    <message>
        <source>Earlier runs kept: %1</source>
        <translation>Оставлены прежние расчёты: %1</translation>
    </message>
    <message>
        <source>n = %1</source>
        <translation>n = %1</translation>
    </message>
    <message>
        <source>&amp;Keep earlier runs</source>
        <translation>&amp;Оставлять прежние расчёты</translation>
    </message>
    <message>
        <source>Saving the picture…</source>
        <translation>Сохранение рисунка…</translation>
    </message>
    <message>
        <source>Saving the data…</source>
        <translation>Сохранение данных…</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: %2</source>
        <translation>Не удалось записать файл «%1»: %2</translation>
    </message>
    <message>
        <source>the file took no more bytes</source>
        <translation>файл не принял больше ни байта</translation>
    </message>
    <message>
        <source>no file name</source>
        <translation>не задано имя файла</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>the data could not be encoded</source>
        <translation>данные не удалось закодировать</translation>
    </message>
    <message>
        <source>Keys: Home, End, Page Down and Page Up read the nodes of the run; the Menu key or Shift+F10 opens the chart&apos;s menu with the exports, the study and the table of nodes.</source>
        <translation>Клавиши: Home, End, Page Down и Page Up читают узлы расчёта; клавиша меню или Shift+F10 открывает меню графика с экспортом, исследованием и таблицей узлов.</translation>
    </message>
    <message>
        <source>Text si&amp;ze</source>
        <translation>Р&amp;азмер текста</translation>
    </message>
    <message>
        <source>&amp;Normal</source>
        <translation>&amp;Обычный</translation>
    </message>
    <message>
        <source>&amp;Large (1.5×)</source>
        <translation>&amp;Крупный (1,5×)</translation>
    </message>
    <message>
        <source>L&amp;arger (2×)</source>
        <translation>&amp;Ещё крупнее (2×)</translation>
    </message>
    <message>
        <source>Error of the run shown, n = %1</source>
        <translation>Погрешность показанного расчёта, n = %1</translation>
    </message>
    <message>
        <source>error</source>
        <translation>погрешность</translation>
    </message>
    <message>
        <source>Methods compared: %1</source>
        <translation>Сравниваемые методы: %1</translation>
    </message>
    <message>
        <source>%1 left out of the comparison: %2</source>
        <translation>%1 не вошёл в сравнение: %2</translation>
    </message>
    <message>
        <source>%1, n = %2</source>
        <translation>%1, n = %2</translation>
    </message>
    <message>
        <source>Compare &amp;methods</source>
        <translation>Сра&amp;внить методы</translation>
    </message>
</context>
<context>
    <name>dialogs::LongWork</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>study_windows</name>
    <message>
        <source>the interval holds x = 0, where y1&apos; is not defined: the errors near it say nothing about the method</source>
        <translation>интервал содержит x = 0, где y1&apos; не определена: погрешности вблизи этой точки ничего не говорят о методе</translation>
    </message>
</context>
<context>
    <name>study_windows::Methods</name>
    <message>
        <source>Euler</source>
        <translation>Эйлер</translation>
    </message>
    <message>
        <source>Heun</source>
        <translation>Хойн</translation>
    </message>
    <message>
        <source>Midpoint</source>
        <translation>Средняя точка</translation>
    </message>
    <message>
        <source>RK4</source>
        <translation>РК4</translation>
    </message>
    <message>
        <source>extended</source>
        <translation>расширенная</translation>
    </message>
    <message>
        <source>double</source>
        <translation>двойная</translation>
    </message>
    <message>
        <source>single</source>
        <translation>одинарная</translation>
    </message>
</context>
<context>
    <name>study_windows::TExploreWindow</name>
    <message>
        <source>Explore n</source>
        <translation>Изучение n</translation>
    </message>
    <message>
        <source>&amp;Steps n:</source>
        <translation>&amp;Шагов n:</translation>
    </message>
    <message>
        <source>Number of steps n, in logarithmic stops</source>
        <translation>Число шагов n, логарифмическая шкала</translation>
    </message>
    <message>
        <source>Number of steps n</source>
        <translation>Число шагов n</translation>
    </message>
    <message>
        <source>&amp;First step</source>
        <translation>&amp;Первый шаг</translation>
    </message>
    <message>
        <source>&amp;Previous step</source>
        <translation>П&amp;редыдущий шаг</translation>
    </message>
    <message>
        <source>&amp;Next step</source>
        <translation>&amp;Следующий шаг</translation>
    </message>
    <message>
        <source>&amp;All steps</source>
        <translation>&amp;Все шаги</translation>
    </message>
    <message>
        <source>Shows node 0 and the step from it</source>
        <translation>Показывает узел 0 и шаг из него</translation>
    </message>
    <message>
        <source>Values of the step</source>
        <translation>Значения шага</translation>
    </message>
    <message>
        <source>Euler polygon</source>
        <translation>Ломаная Эйлера</translation>
    </message>
    <message>
        <source>next step, y1</source>
        <translation>следующий шаг, y1</translation>
    </message>
    <message>
        <source>next step, y2</source>
        <translation>следующий шаг, y2</translation>
    </message>
    <message>
        <source>a = %1, b = %2, m = %3</source>
        <translation>a = %1, b = %2, m = %3</translation>
    </message>
    <message>
        <source>Euler, n = %1, h = %2</source>
        <translation>Эйлер, n = %1, h = %2</translation>
    </message>
    <message>
        <source>max |y1 − 2x| = %1; max |y2 − e^x| = %2</source>
        <translation>max |y1 − 2x| = %1; max |y2 − e^x| = %2</translation>
    </message>
    <message>
        <source>The run ended after %1 of %2 steps: %3: %4</source>
        <translation>Расчёт прервался после %1 из %2 шагов: %3: %4</translation>
    </message>
    <message>
        <source>No run: %1: %2</source>
        <translation>Расчёта нет: %1: %2</translation>
    </message>
    <message>
        <source>Step k = %1 of n = %2; h = %3
x_k = %4
y1 = %5;  y2 = %6
f1(x_k, y_k) = %7;  f2(x_k, y_k) = %8
h·f1 = %9;  h·f2 = %10
y1 − 2x = %11;  y2 − e^x = %12</source>
        <translation>Шаг k = %1 из n = %2; h = %3
x_k = %4
y1 = %5;  y2 = %6
f1(x_k, y_k) = %7;  f2(x_k, y_k) = %8
h·f1 = %9;  h·f2 = %10
y1 − 2x = %11;  y2 − e^x = %12</translation>
    </message>
    <message>
        <source>All %1 steps shown. “First step” follows them one by one.</source>
        <translation>Показаны все шаги: %1. «Первый шаг» проходит их по одному.</translation>
    </message>
</context>
<context>
    <name>study_windows::TNodeTableWindow</name>
    <message>
        <source>Table of nodes</source>
        <translation>Таблица узлов</translation>
    </message>
    <message>
        <source>&amp;Go to X:</source>
        <translation>&amp;Перейти к X:</translation>
    </message>
    <message>
        <source>Go to X</source>
        <translation>Перейти к X</translation>
    </message>
    <message>
        <source>Nodes of the run shown</source>
        <translation>Узлы показанного расчёта</translation>
    </message>
    <message numerus="yes">
        <source>%n node(s)</source>
        <translation>
            <numerusform>%n узел</numerusform>
            <numerusform>%n узла</numerusform>
            <numerusform>%n узлов</numerusform>
        </translation>
    </message>
    <message>
        <source>There are no nodes.</source>
        <translation>Узлов нет.</translation>
    </message>
    <message>
        <source>n = %1, %2</source>
        <translation>n = %1, %2</translation>
    </message>
    <message>
        <source>“%1” is not a number; the decimal separator is “%2”.</source>
        <translation>«%1» — не число; десятичный разделитель — «%2».</translation>
    </message>
</context>
<context>
    <name>study_windows::TStudyWindow</name>
    <message>
        <source>Convergence study</source>
        <translation>Исследование сходимости</translation>
    </message>
    <message>
        <source>&amp;Node counts:</source>
        <translation>Числа &amp;узлов:</translation>
    </message>
    <message>
        <source>Node counts</source>
        <translation>Числа узлов</translation>
    </message>
    <message>
        <source>&amp;Run study</source>
        <translation>&amp;Исследовать</translation>
    </message>
    <message>
        <source>Rows of the study</source>
        <translation>Строки исследования</translation>
    </message>
    <message>
        <source>y1 − 2x at b</source>
        <translation>y1 − 2x в b</translation>
    </message>
    <message>
        <source>y2 − e^x at b</source>
        <translation>y2 − e^x в b</translation>
    </message>
    <message>
        <source>order y1</source>
        <translation>порядок y1</translation>
    </message>
    <message>
        <source>order y2</source>
        <translation>порядок y2</translation>
    </message>
    <message>
        <source>Largest error against the step</source>
        <translation>Наибольшая погрешность в зависимости от шага</translation>
    </message>
    <message>
        <source>Give at least one node count.</source>
        <translation>Укажите хотя бы одно число узлов.</translation>
    </message>
    <message>
        <source>At most %1 node counts, not %2.</source>
        <translation>Не более %1 чисел узлов, а не %2.</translation>
    </message>
    <message>
        <source>a = %1, b = %2, m = %3</source>
        <translation>a = %1, b = %2, m = %3</translation>
    </message>
    <message>
        <source>Largest error against the step |h|</source>
        <translation>Наибольшая погрешность в зависимости от шага |h|</translation>
    </message>
    <message>
        <source>slope 1</source>
        <translation>наклон 1</translation>
    </message>
    <message>
        <source>Methods</source>
        <translation>Методы</translation>
    </message>
    <message>
        <source>Arithmetic</source>
        <translation>Арифметика</translation>
    </message>
    <message>
        <source>Method %1</source>
        <translation>Метод %1</translation>
    </message>
    <message>
        <source>Arithmetic %1</source>
        <translation>Арифметика %1</translation>
    </message>
    <message>
        <source>Choose at least one method and one arithmetic.</source>
        <translation>Выберите хотя бы один метод и одну арифметику.</translation>
    </message>
    <message>
        <source>method</source>
        <translation>метод</translation>
    </message>
    <message>
        <source>arithmetic</source>
        <translation>арифметика</translation>
    </message>
    <message>
        <source>Fitted order (least squares of ln M against ln |h|):</source>
        <translation>Порядок по методу наименьших квадратов (ln M от ln |h|):</translation>
    </message>
    <message>
        <source>%1, %2, M%3</source>
        <translation>%1, %2, M%3</translation>
    </message>
    <message>
        <source>slope %1</source>
        <translation>наклон %1</translation>
    </message>
    <message>
        <source>Running the study…</source>
        <translation>Исследование выполняется…</translation>
    </message>
    <message>
        <source>The study was cancelled after %1 of %2 node counts.</source>
        <translation>Исследование отменено после %1 из %2 чисел узлов.</translation>
    </message>
    <message>
        <source>Fitted order (least squares of ln M against ln |h|): %1</source>
        <translation>Порядок по методу наименьших квадратов (ln M от ln |h|): %1</translation>
    </message>
    <message>
        <source>%1, %2: %3</source>
        <translation>%1, %2: %3</translation>
    </message>
    <message>
        <source>%1, fitted %2</source>
        <translation>%1, порядок %2</translation>
    </message>
    <message>
        <source>Save table as CSV</source>
        <translation>Сохранить таблицу как CSV</translation>
    </message>
    <message>
        <source>CSV table (*.csv)</source>
        <translation>Таблица CSV (*.csv)</translation>
    </message>
    <message>
        <source>Save table as &amp;CSV…</source>
        <translation>Сохранить таблицу как &amp;CSV…</translation>
    </message>
    <message>
        <source>Note: %1.</source>
        <translation>Примечание: %1.</translation>
    </message>
    <message>
        <source>max |error|</source>
        <translation>макс. |погрешность|</translation>
    </message>
    <message>
        <source>Values beyond the range of doubles are not drawn</source>
        <translation>Значения за пределами диапазона double не показаны</translation>
    </message>
</context>
<context>
    <name>study_windows::TableCopy</name>
    <message>
        <source>Copying the rows…</source>
        <translation>Копирование строк…</translation>
    </message>
</context>
<context>
    <name>window::DescriptiveNames</name>
    <message>
        <source>Euler</source>
        <translation>Эйлер</translation>
    </message>
    <message>
        <source>y1 (Euler)</source>
        <translation>y1 (Эйлер)</translation>
    </message>
    <message>
        <source>y2 (Euler)</source>
        <translation>y2 (Эйлер)</translation>
    </message>
    <message>
        <source>2x (exact)</source>
        <translation>2x (точное)</translation>
    </message>
    <message>
        <source>e^x (exact)</source>
        <translation>e^x (точное)</translation>
    </message>
</context>
<context>
    <name>window::ErrorDisplay</name>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Недостаточно памяти</translation>
    </message>
    <message>
        <source>Exception %1 in module %2 at %3.
%4%5
</source>
        <translation>Исключение %1 в модуле %2 в %3.
%4%5
</translation>
    </message>
</context>
<context>
    <name>window::MemoryReserve</name>
    <message>
        <source>Not enough memory to open the file dialog</source>
        <translation>Недостаточно памяти, чтобы открыть окно выбора файла</translation>
    </message>
</context>
<context>
    <name>window::MenuItem</name>
    <message>
        <source>%1, not checked</source>
        <translation>%1, не отмечено</translation>
    </message>
</context>
<context>
    <name>window::RunReport</name>
    <message>
        <source>Run %1 ended with an error. %2</source>
        <translation>Расчёт %1 прерван ошибкой. %2</translation>
    </message>
    <message>
        <source>Run %1 done. %2</source>
        <translation>Расчёт %1 выполнен. %2</translation>
    </message>
</context>
<context>
    <name>window::Startup</name>
    <message>
        <source>Open the window maximised.</source>
        <translation>Открыть окно развёрнутым.</translation>
    </message>
    <message>
        <source>Start minimised to the taskbar.</source>
        <translation>Запустить свёрнутым в панель задач.</translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1: %2
Подробности: «%1 --help».
</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;.</source>
        <translation>лишний аргумент «%1».</translation>
    </message>
    <message>
        <source>--maximized and --minimized exclude each other.</source>
        <translation>--maximized и --minimized исключают друг друга.</translation>
    </message>
    <message>
        <source>DISPLAY is not set</source>
        <translation>переменная DISPLAY не задана</translation>
    </message>
    <message>
        <source>the X display &quot;%1&quot; cannot be opened</source>
        <translation>дисплей X «%1» не открывается</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR is not set for the Wayland display</source>
        <translation>для дисплея Wayland не задана переменная XDG_RUNTIME_DIR</translation>
    </message>
    <message>
        <source>no Wayland compositor listens at &quot;%1&quot;</source>
        <translation>по адресу «%1» не слушает ни один композитор Wayland</translation>
    </message>
    <message>
        <source>no window system platform was named</source>
        <translation>не названа ни одна платформа оконной системы</translation>
    </message>
    <message>
        <source>, and </source>
        <translation>, а </translation>
    </message>
    <message>
        <source>%1: cannot open the window: the program needs a graphical display, and %2.</source>
        <translation>%1: окно не открыть: программе нужен графический дисплей, а %2.</translation>
    </message>
    <message>
        <source>the window system platform &quot;%1&quot; could not start</source>
        <translation>платформа оконной системы «%1» не запустилась</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Ошибка приложения</translation>
    </message>
    <message>
        <source>Qt&apos;s Wayland platform is not installed (install the package qt6-wayland)</source>
        <translation>платформа Wayland для Qt не установлена (установите пакет qt6-wayland)</translation>
    </message>
    <message>
        <source>Integrates y1&apos; = e^x*y1/(x*y2), y2&apos; = 2*y1 + y2 - 4*x by the explicit Euler method and draws the solution.
Keys: from a button, the arrow keys lead to the chart, and there the Menu key or Shift+F10 opens its menu (exports, the convergence study, the table of nodes).</source>
        <translation>Интегрирует y1&apos; = e^x*y1/(x*y2), y2&apos; = 2*y1 + y2 - 4*x явным методом Эйлера и рисует решение.
Клавиши: от кнопки к графику ведут клавиши со стрелками, а там клавиша меню или Shift+F10 открывает его меню (экспорт, исследование сходимости, таблица узлов).</translation>
    </message>
</context>
<context>
    <name>window::TForm1</name>
    <message>
        <source>Con&amp;vergence study…</source>
        <translation>Исследование с&amp;ходимости…</translation>
    </message>
    <message>
        <source>&amp;Table of nodes…</source>
        <translation>&amp;Таблица узлов…</translation>
    </message>
    <message>
        <source>From a button, the arrow keys lead to the chart.</source>
        <translation>От кнопки к графику ведут клавиши со стрелками.</translation>
    </message>
    <message>
        <source>E&amp;xplore n…</source>
        <translation>&amp;Изучение n…</translation>
    </message>
    <message>
        <source>Descriptive &amp;names</source>
        <translation>Описательные &amp;названия</translation>
    </message>
    <message>
        <source>Cle&amp;ar earlier points</source>
        <translation>&amp;Убрать прежние точки</translation>
    </message>
</context>
</TS>
