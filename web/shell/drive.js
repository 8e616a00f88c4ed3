// The index page's drive K: a list of its files, a download of them all as
// a zip, and a load of files into it. Start reading at refresh().
'use strict';
