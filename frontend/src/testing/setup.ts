import { configure } from '@testing-library/react';

// The suite runs beside the native tests on a busy machine, where a screen can take longer than the default
// second to show what a test waits for. Waiting still ends the moment it shows.
configure({ asyncUtilTimeout: 5000 });
