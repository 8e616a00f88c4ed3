# The programs of the site: name, language, whether it is a console program,
# its icon and, in its own language, what it is and a line of help.
web_program(veltris LANG es COLOUR "#1f4fbf" GLYPH "V"
  WHAT "Gestión del video club Kiro: altas, bajas, cambios y listado de clientes"
  HELP "Flechas arriba y abajo para elegir, Intro para entrar, Esc para volver.")
web_program(lexaro LANG es COLOUR "#1f8f4f" GLYPH "L"
  WHAT "Diccionario de español: buscar, añadir y cambiar palabras"
  HELP "Flechas e Intro en los menús. Escriba la palabra para buscarla. Esc para volver.")
web_program(zunda LANG es CONSOLE COLOUR "#5f5f5f" GLYPH "Z"
  WHAT "Actualiza el fichero maestro de clientes del video club con sus movimientos"
  HELP "Pulse una tecla cuando el programa lo pida.")
web_program(ordena LANG es CONSOLE COLOUR "#6f4f2f" GLYPH "O"
  WHAT "Ordena los movimientos del video club por código de cliente"
  HELP "No pide nada: ordena k:\\files\\clientes.mov y termina.")
web_program(kobran4 LANG en COLOUR "#7f1f9f" GLYPH "K"
  WHAT "3D shading demo: a rotating cube in five shading modes"
  HELP "Any key goes on to the next shading mode.")
web_program(pindor LANG en POINTER_LOCK COLOUR "#9f5f00" GLYPH "P"
  WHAT "A graphic mouse pointer on the text screen"
  HELP "Click the screen to take the mouse. h hides, r reveals, Enter shows the place, Esc ends.")
web_program(VORLAX LANG en CONSOLE COLOUR "#00607f" GLYPH "X"
  WHAT "Extended memory (XMS) test: writes a block, reads it back and reports"
  HELP "Runs straight through.")
web_program(zudaza LANG es CONSOLE COLOUR "#9f1f1f" GLYPH "H"
  WHAT "Programa de saludo"
  HELP "Escribe su saludo y termina.")
web_program(muestra LANG es COLOUR "#3f3f9f" GLYPH "M"
  WHAT "Muestra del juego de controles: ventana, botones, iconos y letras"
  HELP "Esc para terminar.")
