// Application and window information getters.
import { shellOp } from './transport.js';

export const appInfo = () => shellOp('app.info', {}); // {name, version}
export const windowInfo = () => shellOp('window.info', {}); // {label, title}
