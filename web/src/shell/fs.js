// File access through the shell. Native code confines every path to $HOME/.ulvo/**; the interface
// itself makes no such call, these exist so later views use one documented form.
//
// Argument forms: readFile/readTextFile/removeFile/exists {path}; writeFile {path, contents} (text,
// or an array of byte values); readDir/createDir/removeDir {path, recursive}; copyFile {path,
// destination}; rename {path, newPath}. readFile answers an array of byte values, readDir a list of
// {name, path, isDir}, exists a boolean.
import { shellOp } from './transport.js';

export const readFile = (path) => shellOp('fs.readFile', { path });
export const readTextFile = (path) => shellOp('fs.readTextFile', { path });
export const writeFile = (path, contents) => shellOp('fs.writeFile', { path, contents });
export const readDir = (path, { recursive = false } = {}) =>
  shellOp('fs.readDir', { path, recursive });
export const copyFile = (path, destination) => shellOp('fs.copyFile', { path, destination });
export const createDir = (path, { recursive = false } = {}) =>
  shellOp('fs.createDir', { path, recursive });
export const removeDir = (path, { recursive = false } = {}) =>
  shellOp('fs.removeDir', { path, recursive });
export const removeFile = (path) => shellOp('fs.removeFile', { path });
export const rename = (path, newPath) => shellOp('fs.rename', { path, newPath });
export const exists = (path) => shellOp('fs.exists', { path });
