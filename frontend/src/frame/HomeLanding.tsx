import { useStatus } from '../app/StatusContext';
import { HomeDashboard } from '../screens/home/HomeDashboard';

/** The signed-in start page: the home dashboard for the signed-in user. */
export function HomeLanding() {
  const status = useStatus();
  if (!status) return null;
  return <HomeDashboard status={status} />;
}
