// The module Web Worker of createWorkerAnalyzer: the analyses run here, off the page's thread.
import { serveWorkerCalls } from './zvuiutil.js';

serveWorkerCalls(self);
